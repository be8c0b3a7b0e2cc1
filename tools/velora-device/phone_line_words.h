// The phone command's words for the data connections and the phone number:
// connect, disconnect, connections and number.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

// NAME DEVICETYPE: a dial-up connection comes up.
int ConnectWord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// NAME: that connection is hung up.
int DisconnectWord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The connections, a line each: name, a tab, device type.
int ConnectionsWord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// TEXT: the cellular line's address.
int NumberWord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velora::device
