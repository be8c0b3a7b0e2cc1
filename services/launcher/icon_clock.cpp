/*
 * Implements the clock on the host's steady time through the condition variable's own timed wait.
 */
#include "services/launcher/icon_clock.h"

namespace Zeq::Services::Launcher {

bool SteadyIconClock::WaitFor(ce::Mutex& lock, std::condition_variable_any& wake, std::chrono::milliseconds duration,
                              const std::function<bool()>& done) {
  // wait_for with a predicate answers the predicate's final value, so a timeout with done()
  // already true still answers true.
  return wake.wait_for(lock, duration, done);
}

}  // namespace Zeq::Services::Launcher
