// A forked copy of the test program that takes the device's shared lock in
// the named region and holds it until it is killed, as a tray that hangs or
// dies while it writes.
#pragma once

#include <sys/types.h>

namespace velora::testing {

class SharedLockHolder {
 public:
  // Returns once the child holds the lock (or failed to take it).
  explicit SharedLockHolder(const char16_t* regionName);
  ~SharedLockHolder();
  SharedLockHolder(const SharedLockHolder&) = delete;
  SharedLockHolder& operator=(const SharedLockHolder&) = delete;

  bool held() const { return held_; }
  // Kills the child at once, lock held, and waits for its end.
  void Kill();

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace velora::testing
