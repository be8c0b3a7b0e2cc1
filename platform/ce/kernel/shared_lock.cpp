/*
 * Builds a process-shared, robust pthread mutex in the first bytes of a zero-filled shared region,
 * beside a state word that says whether it is made. The state moves from unset to initialising to
 * ready by compare-exchange, so only one caller runs pthread_mutex_init. EnterSharedLock refuses
 * an area that is not ready. Each successful enter must be followed by LeaveSharedLock from the
 * same thread.
 */
#include "platform/ce/kernel/shared_lock.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace ce {
namespace {

constexpr uint32_t kUnset = 0;
constexpr uint32_t kInitialising = 0x494E4954;  // "INIT"
constexpr uint32_t kReady = 0x52454459;         // "REDY"

struct SharedLockArea {
  uint32_t state;
  uint32_t reserved;
  pthread_mutex_t mutex;
};
// Keeps the lock within the room the header reserves, so the data beside it is not overlapped.
static_assert(sizeof(SharedLockArea) <= kSharedLockSize);

SharedLockArea* AreaOf(void* area) { return static_cast<SharedLockArea*>(area); }

// The word sits in plain shared memory rather than in a std::atomic, so atomic_ref gives atomic
// access to it from every process that maps the region.
std::atomic_ref<uint32_t> StateOf(SharedLockArea* area) { return std::atomic_ref<uint32_t>(area->state); }

bool MakeMutex(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return false;
  // Process-shared lets every process mapping the region use it; robust makes the next taker get
  // EOWNERDEAD instead of waiting on a dead holder forever.
  const bool made = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(mutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  return made;
}

// pthread_mutex_timedlock measures its deadline on CLOCK_REALTIME. Example: now is 5 s plus
// 900,000,000 ns and the timeout is 250 ms, so the total is 1,150,000,000 ns, and the deadline is
// 6 s plus 150,000,000 ns.
timespec DeadlineAfter(std::chrono::milliseconds timeout) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const auto total = std::chrono::nanoseconds(now.tv_nsec) + timeout;
  now.tv_sec += static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(total).count());
  now.tv_nsec = static_cast<long>((total % std::chrono::seconds(1)).count());
  return now;
}

}  // namespace

bool InitializeSharedLock(void* area) {
  SharedLockArea* lock = AreaOf(area);
  uint32_t expected = kUnset;
  if (StateOf(lock).compare_exchange_strong(expected, kInitialising)) {
    if (!MakeMutex(&lock->mutex)) {
      // Back to unset, so a later call may try to initialise it again.
      StateOf(lock).store(kUnset);
      return false;
    }
    StateOf(lock).store(kReady);
    return true;
  }
  // A creator that died mid-way leaves the area initialising forever, so waiting is capped at a
  // second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (StateOf(lock).load() == kInitialising && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  // An area that is still initialising, or that holds any value other than ready, gives false.
  return StateOf(lock).load() == kReady;
}

bool EnterSharedLock(void* area, std::chrono::milliseconds timeout) {
  SharedLockArea* lock = AreaOf(area);
  if (StateOf(lock).load() != kReady) return false;
  const timespec deadline = DeadlineAfter(timeout);
  const int result = pthread_mutex_timedlock(&lock->mutex, &deadline);
  // The previous holder died holding the lock: marking it consistent keeps it usable, and the
  // caller now holds it with the data as it was left.
  if (result == EOWNERDEAD) return pthread_mutex_consistent(&lock->mutex) == 0;
  return result == 0;
}

void LeaveSharedLock(void* area) { pthread_mutex_unlock(&AreaOf(area)->mutex); }

}  // namespace ce
