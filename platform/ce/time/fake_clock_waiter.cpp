#include "platform/ce/time/fake_clock_waiter.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"

namespace ce {
namespace {

struct Listed {
  // The object, to find its entry from its destructor, when the weak
  // reference no longer leads to it.
  const FakeClockWaiter* waiter;
  std::weak_ptr<FakeClockWaiter> weak;
};

struct Waiters {
  // The list alone. No object is woken or ends while it is held, so that it
  // is the last lock a thread takes: a queue may end on a thread that holds
  // another queue's lock.
  Mutex mutex;
  // Each object at most once, from WakeOnFakeClockMoves until its destructor.
  std::vector<Listed> listed GUARDED_BY(mutex);
};

// Never destroyed: an object that a static holds (a window's queue in the
// window table) may end after the statics are torn down.
Waiters& TheWaiters() {
  static Waiters& waiters = *new Waiters;
  return waiters;
}

void WakeAll() {
  std::vector<std::shared_ptr<FakeClockWaiter>> live;
  Waiters& waiters = TheWaiters();
  {
    MutexLock lock(waiters.mutex);
    for (const Listed& entry : waiters.listed) {
      if (auto waiter = entry.weak.lock()) live.push_back(std::move(waiter));
    }
  }
  for (const auto& waiter : live) waiter->Wake();
}

}  // namespace

FakeClockWaiter::~FakeClockWaiter() {
  // Its weak reference goes too: with make_shared, the object's whole block
  // stays allocated while one is left.
  Waiters& waiters = TheWaiters();
  MutexLock lock(waiters.mutex);
  const size_t removed = std::erase_if(waiters.listed, [this](const Listed& entry) { return entry.waiter == this; });
  VELORA_ASSERT(removed <= 1);
}

void WakeOnFakeClockMoves(const std::shared_ptr<FakeClockWaiter>& waiter) {
  static std::once_flag clockListener;
  std::call_once(clockListener, [] { OnFakeClockAdvanced(WakeAll); });
  Waiters& waiters = TheWaiters();
  MutexLock lock(waiters.mutex);
  VELORA_ASSERT(std::none_of(
      waiters.listed.begin(), waiters.listed.end(), [&](const Listed& entry) { return entry.waiter == waiter.get(); }));
  waiters.listed.push_back(Listed{waiter.get(), waiter});
}

namespace detail {

size_t ListedFakeClockWaiters() {
  Waiters& waiters = TheWaiters();
  MutexLock lock(waiters.mutex);
  return waiters.listed.size();
}

}  // namespace detail
}  // namespace ce
