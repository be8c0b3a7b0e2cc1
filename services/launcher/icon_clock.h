// The icon thread's time: its timed waits. Tests put in a clock that only
// moves when they move it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>

#include "platform/ce/annotated_mutex.h"

namespace Zeq::Services::Launcher {

class IconClock {
 public:
  virtual ~IconClock() = default;

  // Waits on `wake` with `lock` held until `done` holds or `duration` of this
  // clock has passed; answers done(). `done` is tested with the lock held.
  virtual bool WaitFor(ce::Mutex& lock, std::condition_variable_any& wake, std::chrono::milliseconds duration,
                       const std::function<bool()>& done) REQUIRES(lock) = 0;
};

// The host's monotonic clock.
class SteadyIconClock final : public IconClock {
 public:
  bool WaitFor(ce::Mutex& lock, std::condition_variable_any& wake, std::chrono::milliseconds duration,
               const std::function<bool()>& done) override REQUIRES(lock);
};

}  // namespace Zeq::Services::Launcher
