#include "platform/ce/windows/internal/window_numbers.h"

#include <signal.h>

#include <cerrno>
#include <memory>

#include "platform/ce/change_points.h"
#include "platform/ce/files/shared_words.h"

namespace ce::detail {
namespace {

// Words: the handle count, the stamp count, the foreground, then two a slot:
// the window's key (pid, handle; 0 for a free slot) and its place (the band
// in the top bit, the stamp below it).
enum Word : size_t { kHandleCount, kStampCount, kForeground, kFirstSlot };
constexpr uint32_t kSlots = 16384;
constexpr size_t kWords = kFirstSlot + 2 * size_t{kSlots};
constexpr uint64_t kTopMostBit = uint64_t{1} << 63;

constexpr uint32_t kHandleStep = 4;
constexpr uint32_t kFirstHandle = 0x10000;
constexpr uint32_t kHandles = (0xFFFF0000u - kFirstHandle) / kHandleStep;

std::shared_ptr<SharedWords> Words() { return SharedWords::Of("window_numbers", kWords); }

uint64_t KeyWord(OrderKey window) { return (uint64_t{window.pid} << 32) | window.handle; }
size_t KeyIndex(uint32_t slot) { return kFirstSlot + 2 * size_t{slot}; }
uint64_t PlaceWord(OrderPlace place) { return (place.topMost ? kTopMostBit : 0) | (place.stamp & ~kTopMostBit); }
OrderPlace PlaceOf(uint64_t word) { return OrderPlace{(word & kTopMostBit) != 0, word & ~kTopMostBit}; }

// A slot whose window's process has ended may be claimed again.
bool HeldByRunningProcess(uint64_t key) {
  const auto pid = static_cast<pid_t>(key >> 32);
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

uint32_t NextWindowHandle(uint32_t above) {
  auto counted = Words()->Word(kHandleCount);
  const uint64_t past = above >= kFirstHandle ? (above - kFirstHandle) / kHandleStep + 1 : 0;
  uint64_t seen = counted.load();
  while (seen < past && !counted.compare_exchange_weak(seen, past)) {
  }
  const uint64_t count = counted.fetch_add(1);
  ReachChangePoint("window handle");
  return kFirstHandle + kHandleStep * static_cast<uint32_t>(count % kHandles);
}

uint32_t ClaimOrderSlot(OrderKey window) {
  const std::shared_ptr<SharedWords> words = Words();
  const uint64_t key = KeyWord(window);
  // Handles grow by one step a window, so the next windows find the next
  // slots free.
  const uint32_t first = (window.handle / kHandleStep) % kSlots;
  for (uint32_t probe = 0; probe < kSlots; ++probe) {
    const uint32_t slot = (first + probe) % kSlots;
    auto held = words->Word(KeyIndex(slot));
    uint64_t seen = held.load();
    if (seen != 0 && HeldByRunningProcess(seen)) continue;
    if (!held.compare_exchange_strong(seen, key)) continue;
    // The stamp is taken once the slot is this window's: a move of the
    // slot's former window took its stamp earlier, so it cannot lift this one.
    words->Word(KeyIndex(slot) + 1).store(PlaceWord(OrderPlace{false, TakeStamps(1)}));
    return slot;
  }
  return kNoOrderSlot;
}

void ReleaseOrderSlot(uint32_t slot, OrderKey window) {
  if (slot >= kSlots) return;
  uint64_t key = KeyWord(window);
  Words()->Word(KeyIndex(slot)).compare_exchange_strong(key, 0);
}

OrderPlace ReadOrderPlace(uint32_t slot, OrderKey window) {
  if (slot >= kSlots) return {};
  const std::shared_ptr<SharedWords> words = Words();
  if (words->Word(KeyIndex(slot)).load() != KeyWord(window)) return {};
  return PlaceOf(words->Word(KeyIndex(slot) + 1).load());
}

uint64_t TakeStamps(uint64_t count) {
  const uint64_t first = Words()->Word(kStampCount).fetch_add(count) + 1;
  ReachChangePoint("window stamps");
  return first;
}

bool MoveInOrder(uint32_t slot, OrderKey window, OrderPlace place) {
  if (slot >= kSlots) return false;
  const std::shared_ptr<SharedWords> words = Words();
  if (words->Word(KeyIndex(slot)).load() != KeyWord(window)) return false;
  auto held = words->Word(KeyIndex(slot) + 1);
  uint64_t seen = held.load();
  while (PlaceOf(seen).stamp < place.stamp && !held.compare_exchange_weak(seen, PlaceWord(place))) {
  }
  return true;
}

uint64_t ReadForegroundWord() { return Words()->Word(kForeground).load(); }

uint64_t ExchangeForegroundWord(uint64_t word) { return Words()->Word(kForeground).exchange(word); }

bool ClearForegroundWord(uint64_t expected) { return Words()->Word(kForeground).compare_exchange_strong(expected, 0); }

}  // namespace ce::detail
