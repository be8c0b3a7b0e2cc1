// `velora-device message query`: a live mail query run in this process with
// a UI loop of its own, as a consumer on the phone runs one: its rows, then
// "ready", then with --watch one line per collection event.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

int RunMessageQuery(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velora::device
