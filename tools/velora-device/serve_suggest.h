// The `serve suggest` route: a stand-in for the search box's suggestion
// server. Every GET answers ["Q",[["Q one"],["Q two"],["Q three"]]] for its
// decoded q, or, with --status CODE, that status and no suggestions.
#pragma once

#include <httplib.h>

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

// False, with a message, for options it does not take.
bool AddSuggestRoute(httplib::Server& server, const std::vector<std::string>& options, std::ostream& err);

}  // namespace velora::device
