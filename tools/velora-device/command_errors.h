// The two ways a command of the phone's side ends badly: a failure with a
// one-line message (exit 1), or wrong arguments with the usage (exit 2).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/ce/errno_errors.h"
#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/text.h"
#include "platform/ce/types.h"
#include "tools/velora-device/commands.h"

namespace velora::device {

inline int Fail(std::ostream& err, const std::string& what) {
  err << "velora-device: " << what << "\n";
  return kExitFailed;
}

// ce::ErrorReason in UTF-8, for a call on the device root (whose disk may
// have run out of inodes rather than bytes); nothing for ERROR_SUCCESS,
// where no reason is known.
inline std::string ErrorReason(DWORD error) {
  if (error == ERROR_SUCCESS) return {};
  return ce::Utf16ToUtf8(ce::ErrorReason(error, ce::DeviceRoot()));
}

// The reason for a host call that failed with `error` (errno): its code's
// words, else the host's own words, and the code.
inline std::string ErrnoReason(int error) {
  const DWORD code = ce::ErrorFromErrno(error);
  if (ce::ErrorWords(code) != nullptr) return ErrorReason(code);
  return ": " + std::generic_category().message(error) + " (error " + std::to_string(code) + ")";
}

// ErrorReason for a failed call on the device's stores, from the error the
// call met and nothing else: a refusal (ERROR_ACCESS_DENIED,
// ERROR_WRITE_PROTECT) on a device root mounted read-only is the root's
// write protection, a full disk says whether it ran out of bytes or of
// inodes, and a failure of no named cause (ERROR_SUCCESS, ERROR_GEN_FAILURE,
// ERROR_CANTWRITE) gives no reason at all rather than a guessed one.
std::string StoreErrorReason(DWORD error);
// The same for a failed call's HRESULT: the Win32 error it carries, none for
// E_FAIL (no named cause), else its words where it has some and its code.
std::string StoreResultReason(HRESULT result);

inline int UsageError(std::ostream& err, std::string_view command) {
  err << "velora-device: wrong arguments for " << command << "\n" << UsageText();
  return kExitUsage;
}

}  // namespace velora::device
