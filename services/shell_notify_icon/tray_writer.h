// The tray's side of the records, for programs that play the tray: one
// record written under the shared lock, then the tray's key touched so that
// the shell reads them again.
#pragma once

#include <cstddef>

#include "services/shell_notify_icon/tray_records.h"

namespace Velora::Services::ShellNotifyIcon {

// Slot 0 to 3. False when the regions cannot be opened (with why as the
// thread's last error: ERROR_DISK_FULL, ERROR_ACCESS_DENIED ...), the lock
// region holds no lock (ERROR_INVALID_DATA), the lock is not had within a
// second (ERROR_TIMEOUT) or the key cannot be written (the registry's error).
bool WriteTrayRecord(size_t slot, const TrayRecord& record);

}  // namespace Velora::Services::ShellNotifyIcon
