// A registered message of the device by name, for a command that posts or
// sends it: a name that cannot be registered (a read-only device root where
// nobody registered it yet, say) fails the command at once with the reason,
// never posting message 0, which no window would take for it.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {

// The message's number; nullopt once `err` has the line that says why not.
inline std::optional<UINT> RegisteredMessage(const std::u16string& name, std::ostream& err) {
  if (const UINT message = RegisterWindowMessageW(name.c_str()); message != 0) return message;
  Fail(err, "cannot register the message " + ce::Utf16ToUtf8(name) + ErrorReason(GetLastError()));
  return std::nullopt;
}

}  // namespace velora::device
