// Notifications the shell hands a program through its registered
// "SHWMAppNotify" message. The handler writes what it was given to the launch
// journal as "notification LPARAM FLAG" or "notification LPARAM FLAG NAME",
// so that tests and the device tool see it.
#pragma once

#include "platform/ce/types.h"

namespace shell {

inline constexpr char16_t kAppNotifyMessage[] = u"SHWMAppNotify";

// False when the journal cannot be written.
bool HandleAppNotification(LPARAM lParam, BOOL flag, const char16_t* registration);

}  // namespace shell
