// What waits on the tick count: a thread's message queue, a kernel message
// queue. The real clock ends a timed wait by itself; a fake one only moves
// when a test advances it, so each such object is woken at every move. An
// object is listed from WakeOnFakeClockMoves until its destructor, so that
// one that ends (a thread's queue, with its thread) leaves nothing behind,
// however many come and go.
#pragma once

#include <cstddef>
#include <memory>

namespace ce {

class FakeClockWaiter {
 public:
  FakeClockWaiter(const FakeClockWaiter&) = delete;
  FakeClockWaiter& operator=(const FakeClockWaiter&) = delete;

  // A fake clock moved: whatever waits on the object looks at the time again.
  virtual void Wake() = 0;

 protected:
  FakeClockWaiter() = default;
  // Takes the object off the list.
  virtual ~FakeClockWaiter();
};

// Wakes `waiter` after every move of a fake clock, for as long as it lives.
void WakeOnFakeClockMoves(const std::shared_ptr<FakeClockWaiter>& waiter);

namespace detail {

// How many objects are listed, for tests.
size_t ListedFakeClockWaiters();

}  // namespace detail
}  // namespace ce
