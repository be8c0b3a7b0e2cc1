// A forked copy of the test program that opens a named mutex and owns it
// (waiting for it) at once or when told, until it is told to release it or is
// killed owning it. Fork it before this process opens the name: a handle open
// across the fork would share its owner lock with the child.
#pragma once

#include <sys/types.h>

#include "platform/ce/types.h"

namespace velora::testing {

class MutexOwner {
 public:
  // With `takeNow`, returns once the child has waited; result() tells how
  // that went.
  explicit MutexOwner(const char16_t* name, bool takeNow = true);
  ~MutexOwner();
  MutexOwner(const MutexOwner&) = delete;
  MutexOwner& operator=(const MutexOwner&) = delete;

  DWORD result() const { return result_; }
  // Has the child wait for the mutex; answers how that went.
  DWORD Take();
  // Returns once the child has released the mutex.
  void Release();
  // Kills the child at once, mutex owned, and waits for its end.
  void Kill();

 private:
  pid_t pid_ = -1;
  int report_ = -1;
  int command_ = -1;
  DWORD result_ = 0xFFFFFFFFu;
};

}  // namespace velora::testing
