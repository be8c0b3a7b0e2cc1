#include "services/launcher/icon_clock.h"

namespace Zeq::Services::Launcher {

uint64_t SteadyIconClock::NowMs() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool SteadyIconClock::WaitFor(ce::Mutex& lock, std::condition_variable_any& wake, std::chrono::milliseconds duration,
                              const std::function<bool()>& done) {
  return wake.wait_for(lock, duration, done);
}

}  // namespace Zeq::Services::Launcher
