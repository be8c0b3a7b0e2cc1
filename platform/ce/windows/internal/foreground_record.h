// The device's foreground window: the process that owns it and its handle
// there, one word of the device's window numbers (window_numbers.h), so that
// moving the foreground is one atomic exchange that hands back the window
// that had it, and no process stopped meanwhile holds anything up.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ce/windows/internal/window_records.h"
#include "platform/ce/windows/windows.h"

namespace ce::detail {

// The foreground window as the device names it.
using ForegroundRecord = WindowId;

// The record naming a window of this process.
ForegroundRecord LocalForegroundRecord(HWND window);
// `error`, when given, gets ERROR_SUCCESS or why the device's words could not
// be used (window_numbers.h); the answer is then the one for "none".
//
// nullopt when no window has the foreground.
std::optional<ForegroundRecord> ReadForegroundRecord(DWORD* error = nullptr);
// Makes `record` the foreground, answering the record it replaced.
std::optional<ForegroundRecord> SwapForegroundRecord(const ForegroundRecord& record, DWORD* error = nullptr);
// Removes the record when it names this window of this process; true when it did.
bool ClearForegroundRecord(HWND window, DWORD* error = nullptr);

}  // namespace ce::detail
