#include "platform/ce/windows/internal/publish_retry.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace ce::detail {
namespace {

constexpr auto kRetryEvery = std::chrono::seconds(1);

struct Runner {
  Runner(pid_t process, void (*publishing)()) : owner(process), publish(publishing) {}

  const pid_t owner;  // the process whose thread this is
  void (*const publish)();
  // Guards armed and stop. A runner is often made while the process has no
  // descriptor free (a record fails for want of one), where the sanitizers
  // cannot check the type of an object with a vtable that they meet for the
  // first time; so a plain std::mutex, std::condition_variable and a POSIX
  // thread, none of which has one.
  std::mutex mutex;
  std::condition_variable wake;
  bool armed = false;
  bool stop = false;
  pthread_t thread{};
  std::atomic<bool> started{false};

  static void* Run(void* runner) {
    auto* const self = static_cast<Runner*>(runner);
    while (self->NextTurn()) self->publish();
    return nullptr;
  }

  // Waits while nothing is unpublished, then a second; false once stopping.
  bool NextTurn() {
    std::unique_lock lock(mutex);
    wake.wait(lock, [this] { return armed || stop; });
    wake.wait_for(lock, kRetryEvery, [this] { return stop; });
    armed = false;
    return !stop;
  }

  void Arm() {
    const std::lock_guard lock(mutex);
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
    const std::lock_guard lock(runner->mutex);
    runner->stop = true;
    runner->wake.notify_all();
  }
  if (runner->started.exchange(false)) pthread_join(runner->thread, nullptr);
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
      if (pthread_create(&fresh->thread, nullptr, &Runner::Run, fresh) != 0) {
        Runner* expected = fresh;
        g_runner.compare_exchange_strong(expected, nullptr);
        return;
      }
      fresh->started.store(true);
      // Registered after every global was made, so it runs before any goes.
      std::atexit(StopAtExit);
      runner = fresh;
    }
  }
  runner->Arm();
}

}  // namespace ce::detail
