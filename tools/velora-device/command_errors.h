// The two ways a command of the phone's side ends badly: a failure with a
// one-line message (exit 1), or wrong arguments with the usage (exit 2).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/text.h"
#include "platform/ce/types.h"
#include "tools/velora-device/commands.h"

namespace velora::device {

inline int Fail(std::ostream& err, const std::string& what) {
  err << "velora-device: " << what << "\n";
  return kExitFailed;
}

// ce::ErrorReason in UTF-8; nothing for ERROR_SUCCESS, where no reason is
// known.
inline std::string ErrorReason(DWORD error) {
  if (error == ERROR_SUCCESS) return {};
  return ce::Utf16ToUtf8(ce::ErrorReason(error));
}

inline int UsageError(std::ostream& err, std::string_view command) {
  err << "velora-device: wrong arguments for " << command << "\n" << UsageText();
  return kExitUsage;
}

}  // namespace velora::device
