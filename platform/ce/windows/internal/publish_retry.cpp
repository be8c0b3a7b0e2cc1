#include "platform/ce/windows/internal/publish_retry.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/ce/annotated_mutex.h"

namespace ce::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetryEvery = std::chrono::seconds(1);

struct Runner {
  Runner(pid_t process, void (*publishing)()) : owner(process), publish(publishing) {}

  const pid_t owner;  // the process whose thread this is
  void (*const publish)();
  Mutex mutex;  // armed and stop
  std::condition_variable_any wake;
  bool armed GUARDED_BY(mutex) = false;
  bool stop GUARDED_BY(mutex) = false;
  std::thread thread;

  void Run() {
    while (NextTurn()) publish();
  }

  // Waits while nothing is unpublished, then a second; false once stopping.
  bool NextTurn() {
    MutexLock lock(mutex);
    while (!armed && !stop) wake.wait(mutex);
    const Clock::time_point at = Clock::now() + kRetryEvery;
    while (!stop && Clock::now() < at) wake.wait_until(mutex, at);
    armed = false;
    return !stop;
  }

  void Arm() {
    MutexLock lock(mutex);
    armed = true;
    wake.notify_all();
  }
};

// This process's runner. A forked child's copy names its parent, whose
// thread the child does not have: the child leaves it be and makes its own.
// Never freed: an arming thread may still hold it.
std::atomic<Runner*> g_runner{nullptr};
std::atomic<bool> g_exiting{false};

// Before any other global goes, so that no retry touches one on its way out;
// one under way is waited for.
void StopAtExit() {
  g_exiting.store(true);
  Runner* const runner = g_runner.load();
  if (runner == nullptr || runner->owner != getpid()) return;
  {
    MutexLock lock(runner->mutex);
    runner->stop = true;
    runner->wake.notify_all();
  }
  if (runner->thread.joinable()) runner->thread.join();
}

}  // namespace

void ArmPublishRetry(void (*publish)()) {
  if (g_exiting.load()) return;
  const pid_t self = getpid();
  Runner* runner = g_runner.load();
  if (runner == nullptr || runner->owner != self) {
    auto* const fresh = new Runner(self, publish);
    if (!g_runner.compare_exchange_strong(runner, fresh)) {
      // Another thread of this process put its own in place meanwhile.
      delete fresh;
    } else {
      try {
        fresh->thread = std::thread(&Runner::Run, fresh);
      } catch (const std::system_error&) {
        Runner* expected = fresh;
        g_runner.compare_exchange_strong(expected, nullptr);
        return;
      }
      // Registered after every global was made, so it runs before any goes.
      std::atexit(StopAtExit);
      runner = fresh;
    }
  }
  runner->Arm();
}

}  // namespace ce::detail
