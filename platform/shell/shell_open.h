// Opening a file of the phone the way its shell does for a tap in a list:
// the file must exist on the device, and a shortcut is followed to its
// target and arguments before the platform's execute call opens it.
#pragma once

#include "platform/ce/kernel/process.h"

namespace shell {

// TRUE when the execute call opened the file (journal "open TARGET ARGS").
// A file that is missing, leaves the device's file system or is a damaged
// shortcut is journalled "open failed FILE" and gives FALSE with
// ERROR_FILE_NOT_FOUND; an empty name gives FALSE with ERROR_INVALID_PARAMETER.
BOOL OpenFileFollowingShortcut(const SHELLEXECUTEINFO& info);

}  // namespace shell
