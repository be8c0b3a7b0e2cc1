// The device's window numbers, words of run/window_numbers shared by every
// process of the device root (shared_words.h): the handle count, the
// z-order (a stamp count, and a slot for each top-level window holding its
// band and its latest stamp) and the foreground window. Each change is one
// atomic step, so that a process stopped at any instant holds nothing: no
// other process waits, and no handle or stamp is given twice or lost.
//
// A file cut short or removed from outside is made again with its counts
// above every handle the windows' records name and every stamp the slots
// keep; when the words cannot be shared (run/ full, say), a new window gets
// no handle rather than one of a count another process would repeat.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ce/types.h"

namespace ce::detail {

// A 32-bit handle that no window of the device root has, above `above`
// (the last this process gave out, whose windows may outlive the device
// root they were made on). The count starts again low after about a billion
// windows: by then the early ones are long gone. nullopt, with `error`,
// when the device's words cannot be shared (ERROR_DISK_FULL for a full run/).
std::optional<uint32_t> NextWindowHandle(uint32_t above, DWORD* error);

// A top-level window's place in the z-order: the top-most band lies above
// the rest, and in a band a later stamp lies above an earlier one. Stamp 0
// is a window without a place, below every placed one.
struct OrderPlace {
  bool topMost = false;
  uint64_t stamp = 0;

  bool operator==(const OrderPlace&) const = default;
};

// The window a slot is claimed for: its process and handle.
struct OrderKey {
  uint32_t pid = 0;
  uint32_t handle = 0;
};

constexpr uint32_t kNoOrderSlot = UINT32_MAX;

// The functions below that take `error` set it, when given, to
// ERROR_SUCCESS, or to why the device's words could not be used (they could
// not be shared, or raised: ERROR_DISK_FULL, ERROR_TOO_MANY_OPEN_FILES ...);
// their answer is then the one for "none".

// A slot for the window, placed on top of the band below the top-most one;
// kNoOrderSlot when every slot is held by a window of a running process
// (said once on the debug channel) or the words cannot be used.
uint32_t ClaimOrderSlot(OrderKey window, DWORD* error = nullptr);
// The slots this process's claims looked at so far, for tests that show a
// full z-order is not searched again for every window.
uint64_t OrderSlotsProbed();
void ReleaseOrderSlot(uint32_t slot, OrderKey window);
// The window's place; stamp 0 when the slot is not the window's.
OrderPlace ReadOrderPlace(uint32_t slot, OrderKey window, DWORD* error = nullptr);
// `count` stamps above every one given so far: the first, then each next one
// above it; 0 when the words cannot be used.
uint64_t TakeStamps(uint64_t count, DWORD* error = nullptr);
// Moves the window to `place`, unless a move with a later stamp came first;
// false when the slot is not the window's. A window of this process whose
// slot was found free (the words were cut and made again) takes it back.
bool MoveInOrder(uint32_t slot, OrderKey window, OrderPlace place, DWORD* error = nullptr);

// The foreground word: 0 for none.
uint64_t ReadForegroundWord(DWORD* error = nullptr);
// Makes `word` the foreground, answering the one it replaced.
uint64_t ExchangeForegroundWord(uint64_t word, DWORD* error = nullptr);
// Clears the foreground if it is `expected`; true when it did.
bool ClearForegroundWord(uint64_t expected, DWORD* error = nullptr);

}  // namespace ce::detail
