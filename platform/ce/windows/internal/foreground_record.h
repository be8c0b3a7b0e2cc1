// The device's foreground window, recorded in run/foreground as the process
// that owns it and its handle there. The record is replaced whole, so a
// reader sees the old one or the new; changes are made under run/foreground.lock
// so that a process giving the foreground up never removes another's record.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ce/windows/windows.h"

namespace ce::detail {

struct ForegroundRecord {
  uint32_t pid = 0;
  uint64_t window = 0;

  bool operator==(const ForegroundRecord&) const = default;
};

// The record naming a window of this process.
ForegroundRecord LocalForegroundRecord(HWND window);
// nullopt when there is none, or what is there is no record.
std::optional<ForegroundRecord> ReadForegroundRecord();
// Makes `record` the foreground, handing back the record it replaced; 0 or
// an error code (ERROR_TIMEOUT when another process kept the lock for the
// whole wait: the record stays as it was).
DWORD SwapForegroundRecord(const ForegroundRecord& record, std::optional<ForegroundRecord>* previous);
// Removes the record when it names this window of this process; true when it did.
bool ClearForegroundRecord(HWND window);

}  // namespace ce::detail
