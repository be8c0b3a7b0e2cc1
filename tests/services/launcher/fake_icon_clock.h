// An icon clock that moves only when the test moves it. Every timed wait of
// the icon thread is recorded, so that a test waits for the thread to be
// waiting (its sentinel) before it moves the clock past the wait's end.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "services/launcher/icon_clock.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

class FakeIconClock final : public Zeq::Services::Launcher::IconClock {
 public:
  bool WaitFor(ce::Mutex& lock, std::condition_variable_any& wake, std::chrono::milliseconds duration,
               const std::function<bool()>& done) override REQUIRES(lock) {
    const uint64_t deadline = now_.load() + static_cast<uint64_t>(duration.count());
    const Waiter waiter{&lock, &wake, duration};
    {
      std::lock_guard hold(waitersLock_);
      waiters_.push_back(waiter);
      ++begun_[duration.count()];
      waitersChanged_.notify_all();
    }
    while (!done() && now_.load() < deadline) wake.wait(lock);
    std::lock_guard hold(waitersLock_);
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), waiter));
    return done();
  }

  // Moves the clock and wakes every wait under way.
  void Advance(std::chrono::milliseconds by) {
    now_ += static_cast<uint64_t>(by.count());
    std::vector<Waiter> waiting;
    {
      std::lock_guard hold(waitersLock_);
      waiting = waiters_;
    }
    for (const Waiter& waiter : waiting) {
      waiter.lock->lock();
      waiter.wake->notify_all();
      waiter.lock->unlock();
    }
  }

  // Blocks until a wait of that duration is under way; false after the test deadline.
  bool AwaitWaiter(std::chrono::milliseconds duration) {
    std::unique_lock hold(waitersLock_);
    return waitersChanged_.wait_for(hold, TestDeadline(), [&] {
      return std::any_of(waiters_.begin(), waiters_.end(), [&](const Waiter& w) { return w.duration == duration; });
    });
  }

  // How many waits of that duration have begun so far.
  int WaitsBegun(std::chrono::milliseconds duration) {
    std::lock_guard hold(waitersLock_);
    return begun_[duration.count()];
  }

 private:
  struct Waiter {
    ce::Mutex* lock;
    std::condition_variable_any* wake;
    std::chrono::milliseconds duration;
    bool operator==(const Waiter&) const = default;
  };
  std::atomic<uint64_t> now_{1000};
  std::mutex waitersLock_;  // guards the fields below
  std::condition_variable waitersChanged_;
  std::vector<Waiter> waiters_;
  std::map<int64_t, int> begun_;  // waits begun, by duration in ms
};

}  // namespace velora::testing
