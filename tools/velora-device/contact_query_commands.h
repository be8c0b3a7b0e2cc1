// velora-device contact list, picture, choose and generate: the phone's
// contacts read as a query sees them, a picture written as a sync writes it,
// the contact chooser's next answer, and many contacts made at once.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

int ListContacts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int SetContactPicture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int QueueContactChoice(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int GenerateContacts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velora::device
