// The two ways a command of the phone's side ends badly: a failure with a
// one-line message (exit 1), or wrong arguments with the usage (exit 2).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "tools/velora-device/commands.h"

namespace velora::device {

inline int Fail(std::ostream& err, const std::string& what) {
  err << "velora-device: " << what << "\n";
  return kExitFailed;
}

inline int UsageError(std::ostream& err, std::string_view command) {
  err << "velora-device: wrong arguments for " << command << "\n" << UsageText();
  return kExitUsage;
}

}  // namespace velora::device
