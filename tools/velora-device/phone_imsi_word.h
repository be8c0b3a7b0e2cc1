// The phone command's word for the SIM's subscriber identity.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

// TEXT: the identity the SIM answers the radio (any text).
int ImsiWord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velora::device
