// A mutex that clang's thread-safety analysis knows (libstdc++'s std::mutex
// carries no annotations), and the lock that holds it for a scope. It knows
// its owner, so that a function that expects it held can check that in
// builds with asserts on. Waits go through std::condition_variable_any,
// which unlocks and relocks it: wait in a loop on the condition, with the
// scoped lock held, so that the analysis sees the guarded fields read under it.
#pragma once

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "platform/ce/thread_annotations.h"
#include "platform/ce/velora_assert.h"

namespace ce {

class CAPABILITY("mutex") Mutex {
 public:
  // Constant-initialised like std::mutex, so a global one is ready before
  // any constructor of another global runs.
  constexpr Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() {
    mutex_.lock();
    if constexpr (kAssertsEnabled) owner_.store(pthread_self(), std::memory_order_relaxed);
  }
  void unlock() RELEASE() {
    if constexpr (kAssertsEnabled) owner_.store(pthread_t{}, std::memory_order_relaxed);
    mutex_.unlock();
  }

  // For a function whose callers hold the mutex: the analysis takes it as
  // held from here on, and a build with asserts on aborts unless the calling
  // thread holds it.
  void AssertHeld() const ASSERT_CAPABILITY(this) { VELORA_ASSERT(HeldByThisThread()); }

 private:
  // Only the holder writes its own id here, so a thread reads its own id
  // back exactly while it holds the mutex, whatever other threads do.
  bool HeldByThisThread() const { return pthread_equal(owner_.load(std::memory_order_relaxed), pthread_self()) != 0; }

  std::mutex mutex_;
  std::atomic<pthread_t> owner_{};
};

class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace ce
