// The tray's side of the records, for programs that play the tray: one
// record written under the shared lock, then the tray's key touched so that
// the shell reads them again.
#pragma once

#include <cstddef>

#include "services/shell_notify_icon/tray_records.h"

namespace Velora::Services::ShellNotifyIcon {

// Slot 0 to 3. False when the regions cannot be opened, the lock is not had
// within a second or the key cannot be written.
bool WriteTrayRecord(size_t slot, const TrayRecord& record);

}  // namespace Velora::Services::ShellNotifyIcon
