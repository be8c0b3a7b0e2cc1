/*
 * Packs a foreground record into one 64-bit word of the device's window numbers and back, so that
 * each read, exchange or clear of the foreground is one word operation; a local record takes this
 * process's id.
 */
#include "platform/ce/windows/internal/foreground_record.h"

#include <unistd.h>

#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/internal/window_numbers.h"

namespace ce::detail {
namespace {

// pid in the high half, the handle (32 bits, as every window's) in the low.
uint64_t WordOf(const ForegroundRecord& record) {
  VELORA_ASSERT(record.handle <= UINT32_MAX);
  // For pid 12 and handle 0x30 the word is 0x0000000C00000030.
  return (uint64_t{record.pid} << 32) | (record.handle & UINT32_MAX);
}

std::optional<ForegroundRecord> RecordOf(uint64_t word) {
  // A zero word stands for no foreground window.
  if (word == 0) return std::nullopt;
  return ForegroundRecord{static_cast<uint32_t>(word >> 32), word & UINT32_MAX};
}

}  // namespace

ForegroundRecord LocalForegroundRecord(HWND window) {
  return ForegroundRecord{static_cast<uint32_t>(getpid()), reinterpret_cast<uintptr_t>(window)};
}

std::optional<ForegroundRecord> ReadForegroundRecord(DWORD* error) { return RecordOf(ReadForegroundWord(error)); }

std::optional<ForegroundRecord> SwapForegroundRecord(const ForegroundRecord& record, DWORD* error) {
  return RecordOf(ExchangeForegroundWord(WordOf(record), error));
}

bool ClearForegroundRecord(HWND window, DWORD* error) {
  // The word given is this window's own, so a record naming another window stays.
  return ClearForegroundWord(WordOf(LocalForegroundRecord(window)), error);
}

}  // namespace ce::detail
