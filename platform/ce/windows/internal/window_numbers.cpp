#include "platform/ce/windows/internal/window_numbers.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/change_points.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/shared_words.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/internal/window_lookup.h"
#include "platform/ce/windows/internal/window_records.h"
#include "platform/ce/windows/internal/window_table.h"

// Lock order: the words' raise (RaiseAboveNumbersInUse) reads this process's
// window table, so no function here is called with the table's lock held.

namespace ce::detail {
namespace {

// Words: the handle count, the stamp count, the foreground, two a slot (the
// window's key: pid, handle, 0 for a free slot; and its place: the band in
// the top bit, the stamp below it), then the count of slots released.
enum Word : size_t { kHandleCount, kStampCount, kForeground, kFirstSlot };
constexpr uint32_t kSlots = 16384;
constexpr size_t kReleases = kFirstSlot + 2 * size_t{kSlots};
constexpr size_t kWords = kReleases + 1;
constexpr uint64_t kTopMostBit = uint64_t{1} << 63;

constexpr uint32_t kHandleStep = 4;
constexpr uint32_t kFirstHandle = 0x10000;
constexpr uint32_t kHandles = (0xFFFF0000u - kFirstHandle) / kHandleStep;

uint64_t KeyWord(OrderKey window) { return (uint64_t{window.pid} << 32) | window.handle; }
size_t KeyIndex(uint32_t slot) { return kFirstSlot + 2 * size_t{slot}; }
uint64_t PlaceWord(OrderPlace place) { return (place.topMost ? kTopMostBit : 0) | (place.stamp & ~kTopMostBit); }
OrderPlace PlaceOf(uint64_t word) { return OrderPlace{(word & kTopMostBit) != 0, word & ~kTopMostBit}; }

// The handle count that lies past `handle`.
uint64_t CountPast(uint64_t handle) { return handle >= kFirstHandle ? (handle - kFirstHandle) / kHandleStep + 1 : 0; }

// Words made afresh count on above every window that still runs, and every
// stamp a slot kept, so that no handle is given twice and no new window
// lies below an old one. Records that cannot be read leave the words
// unraised: counting on from below a window of theirs could repeat it.
DWORD RaiseAboveNumbersInUse(const SharedWords& words) {
  const OtherRecords others = ReadOtherRecords();
  if (others.error != ERROR_SUCCESS) return others.error;
  uint64_t handles = 0;
  for (const WindowRecord& record : OwnWindowRecords()) handles = std::max(handles, CountPast(record.handle));
  for (const ProcessRecord& process : others.records) {
    for (const WindowRecord& record : process.windows) handles = std::max(handles, CountPast(record.handle));
  }
  words.RaiseTo(kHandleCount, handles);
  uint64_t stamps = 0;
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    stamps = std::max(stamps, PlaceOf(words.Word(KeyIndex(slot) + 1).load()).stamp);
  }
  words.RaiseTo(kStampCount, stamps);
  return ERROR_SUCCESS;
}

// Null, with why, when the words cannot be shared or raised.
std::shared_ptr<SharedWords> Words(DWORD* error) {
  return SharedWords::Of("window_numbers", kWords, RaiseAboveNumbersInUse, error);
}

// What a search learns of slot holders: what kill said of each pid, since
// one process may hold thousands of slots, and, once needed, the windows
// the records name.
struct Holders {
  std::unordered_map<uint32_t, bool> running;
  std::optional<OtherRecords> records;
  // Whether a slot was found held by a record alone.
  bool byRecord = false;
};

bool PidRuns(uint32_t pid, Holders& holders) {
  const auto [known, added] = holders.running.try_emplace(pid, false);
  if (added) known->second = kill(static_cast<pid_t>(pid), 0) == 0;
  return known->second;
}

// Whether a record not known to have ended names the window in that slot:
// only a look at the records tells a holder of another pid namespace, whose
// pid means another process here, or none. Records that cannot be read keep
// the slot held.
bool NamedByRecord(uint32_t slot, uint64_t key, Holders& holders) {
  if (!holders.records) holders.records = ReadOtherRecords();
  const auto names = [&] {
    if (holders.records->error != ERROR_SUCCESS) return true;
    for (const ProcessRecord& process : holders.records->records) {
      for (const WindowRecord& window : process.windows) {
        const auto handle = static_cast<uint32_t>(window.handle);
        if (window.orderSlot == slot && KeyWord({static_cast<uint32_t>(process.writer.pid), handle}) == key) return true;
      }
    }
    return false;
  };
  if (!names()) return false;
  holders.byRecord = true;
  return true;
}

// A slot whose window's process has ended may be claimed again. A pid that
// runs here keeps the slot held: its holder, or a process of this pid in
// another namespace than the holder's, which costs the slot while it runs. A
// pid that none holds (ESRCH), or that is another user's (EPERM: the words
// lie in a run/ private to their user), is no holder here; the slot is held
// still while a record names its window (a holder of another pid namespace),
// and free otherwise. Such a holder is seen once its record names the
// window, a moment after its claim.
bool HeldByRunningProcess(uint32_t slot, uint64_t key, Holders& holders) {
  return PidRuns(static_cast<uint32_t>(key >> 32), holders) || NamedByRecord(slot, key, holders);
}

// What this process saw when it last found every slot held: no slot comes
// free before a window gives its slot back (the count of releases moves
// on), a process holding slots ends, or the words are made afresh (another
// epoch). Until one of these, a claim asks only whether those few
// processes still run, where a search would look at all 16,384 slots.
struct FullOrder {
  uint64_t epoch = 0;
  uint64_t releases = 0;
  std::vector<uint32_t> holders;
};

Mutex g_fullOrderMutex;  // guards g_fullOrder: any thread makes windows
std::optional<FullOrder> g_fullOrder GUARDED_BY(g_fullOrderMutex);
std::atomic<uint64_t> g_slotsProbed{0};

bool StillFull(const SharedWords& words, uint64_t releases) {
  MutexLock lock(g_fullOrderMutex);
  if (!g_fullOrder || g_fullOrder->epoch != words.Epoch() || g_fullOrder->releases != releases) return false;
  Holders holders;
  for (const uint32_t pid : g_fullOrder->holders) {
    if (!PidRuns(pid, holders)) return false;
  }
  return true;
}

// `holders` holds what the search learnt of each process it met: those
// that run held the slots. An ended one was met only as the holder of a slot
// that another process claimed between the look and the claim, so it is no
// holder now. Slots held by a record alone are searched again at each claim:
// their holders' end moves nothing this process watches.
void RememberFull(const SharedWords& words, uint64_t releases, const Holders& holders) {
  FullOrder full{words.Epoch(), releases, {}};
  for (const auto& [pid, runs] : holders.running) {
    if (runs) full.holders.push_back(pid);
  }
  if (!holders.byRecord) {
    VELORA_ASSERT(!full.holders.empty());  // every slot was last seen held by a running process
    MutexLock lock(g_fullOrderMutex);
    g_fullOrder = std::move(full);
  }
  WriteDebugTextOnce("window z-order full",
                     u"Windows: every z-order slot is held by a running program; new top-level windows get no "
                     u"place in the z-order until one is given back\n");
}

}  // namespace

std::optional<uint32_t> NextWindowHandle(uint32_t above, DWORD* error) {
  const std::shared_ptr<SharedWords> words = Words(error);
  if (!words) return std::nullopt;
  words->RaiseTo(kHandleCount, CountPast(above));
  const uint64_t count = words->Word(kHandleCount).fetch_add(1);
  ReachChangePoint("window handle");
  return kFirstHandle + kHandleStep * static_cast<uint32_t>(count % kHandles);
}

uint32_t ClaimOrderSlot(OrderKey window, DWORD* error) {
  const std::shared_ptr<SharedWords> words = Words(error);
  if (!words) return kNoOrderSlot;
  // Read before the search, so that a slot given back while it runs moves
  // the count past what a full search remembers.
  const uint64_t releases = words->Word(kReleases).load();
  if (StillFull(*words, releases)) return kNoOrderSlot;
  const uint64_t key = KeyWord(window);
  Holders holders;
  // Handles grow by one step a window, so the next windows find the next
  // slots free.
  const uint32_t first = (window.handle / kHandleStep) % kSlots;
  for (uint32_t probe = 0; probe < kSlots; ++probe) {
    g_slotsProbed.fetch_add(1);
    const uint32_t slot = (first + probe) % kSlots;
    auto held = words->Word(KeyIndex(slot));
    uint64_t seen = held.load();
    bool claimed = false;
    // A slot another process claimed between the look and the claim is
    // looked at again: its new holder may run, or may have ended already.
    while (!claimed && (seen == 0 || !HeldByRunningProcess(slot, seen, holders))) {
      ReachChangePoint("order slot looked at");
      claimed = held.compare_exchange_strong(seen, key);
    }
    if (!claimed) continue;
    // The stamp is taken once the slot is this window's: a move of the
    // slot's former window took its stamp earlier, so it cannot lift this one.
    words->Word(KeyIndex(slot) + 1).store(PlaceWord(OrderPlace{false, TakeStamps(1)}));
    return slot;
  }
  RememberFull(*words, releases, holders);
  return kNoOrderSlot;
}

uint64_t OrderSlotsProbed() { return g_slotsProbed.load(); }

void ReleaseOrderSlot(uint32_t slot, OrderKey window) {
  if (slot >= kSlots) return;
  const std::shared_ptr<SharedWords> words = Words(nullptr);
  if (!words) return;
  uint64_t key = KeyWord(window);
  if (words->Word(KeyIndex(slot)).compare_exchange_strong(key, 0)) words->Word(kReleases).fetch_add(1);
}

OrderPlace ReadOrderPlace(uint32_t slot, OrderKey window, DWORD* error) {
  if (error != nullptr) *error = ERROR_SUCCESS;
  if (slot >= kSlots) return {};
  const std::shared_ptr<SharedWords> words = Words(error);
  if (!words || words->Word(KeyIndex(slot)).load() != KeyWord(window)) return {};
  return PlaceOf(words->Word(KeyIndex(slot) + 1).load());
}

uint64_t TakeStamps(uint64_t count, DWORD* error) {
  const std::shared_ptr<SharedWords> words = Words(error);
  // Without shared words no window has a slot to move to the stamps.
  if (!words) return 0;
  const uint64_t first = words->Word(kStampCount).fetch_add(count) + 1;
  ReachChangePoint("window stamps");
  return first;
}

bool MoveInOrder(uint32_t slot, OrderKey window, OrderPlace place, DWORD* error) {
  if (error != nullptr) *error = ERROR_SUCCESS;
  if (slot >= kSlots) return false;
  const std::shared_ptr<SharedWords> words = Words(error);
  if (!words) return false;
  auto key = words->Word(KeyIndex(slot));
  uint64_t seen = key.load();
  if (seen != KeyWord(window)) {
    // Only a free slot is taken back, and only for a window this process
    // still has: one destroyed meanwhile gave its slot back before.
    const auto handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(window.handle));
    if (seen != 0 || window.pid != static_cast<uint32_t>(getpid()) || !key.compare_exchange_strong(seen, KeyWord(window))) {
      return false;
    }
    if (!IsLocalWindow(handle)) {
      uint64_t taken = KeyWord(window);
      key.compare_exchange_strong(taken, 0);
      return false;
    }
  }
  auto held = words->Word(KeyIndex(slot) + 1);
  seen = held.load();
  while (PlaceOf(seen).stamp < place.stamp && !held.compare_exchange_weak(seen, PlaceWord(place))) {
  }
  return true;
}

uint64_t ReadForegroundWord(DWORD* error) {
  const std::shared_ptr<SharedWords> words = Words(error);
  return words ? words->Word(kForeground).load() : 0;
}

uint64_t ExchangeForegroundWord(uint64_t word, DWORD* error) {
  const std::shared_ptr<SharedWords> words = Words(error);
  return words ? words->Word(kForeground).exchange(word) : 0;
}

bool ClearForegroundWord(uint64_t expected, DWORD* error) {
  const std::shared_ptr<SharedWords> words = Words(error);
  return words && words->Word(kForeground).compare_exchange_strong(expected, 0);
}

}  // namespace ce::detail
