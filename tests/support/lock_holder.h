// A forked copy of the test program that takes the device's shared lock in
// the named region and holds it until it is killed, as a tray that hangs or
// dies while it writes.
#pragma once

#include "tests/support/forked_holder.h"

namespace velora::testing {

class SharedLockHolder {
 public:
  // Returns once the child holds the lock (or failed to take it).
  explicit SharedLockHolder(const char16_t* regionName);

  bool held() const { return holder_.report().has_value(); }
  // Kills the child at once, lock held, and waits for its end.
  void Kill() { holder_.Kill(); }

 private:
  ForkedHolder holder_;
};

}  // namespace velora::testing
