// A forked copy of the test program that takes an exclusive lock on a file
// (flock) or on one byte of it (an open file description's write lock, fcntl
// F_OFD_SETLKW) and is then stopped, as a debugger or Ctrl-Z stops a program
// while it holds a lock that every process of the device takes. Killed when
// it goes, which lets go of the lock.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/forked_holder.h"

namespace velora::testing {

class StoppedLockHolder {
 public:
  // Returns once the child holds the lock and has stopped, or has failed to
  // take it (held() is then false).
  explicit StoppedLockHolder(std::filesystem::path file, std::optional<off_t> byte = std::nullopt);

  bool held() const { return holder_.report().has_value(); }
  pid_t pid() const { return holder_.pid(); }
  // Runs `call` on this thread; success when it came back by itself within
  // the suite's deadline and the child still held the lock then. When it has
  // not come back by then, the child is killed, so that a call waiting for the
  // lock takes it, returns and the test can fail.
  ::testing::AssertionResult ReturnsWhileHeld(const std::function<void()>& call);
  // Kills the child, lock held, and waits for its end.
  void Kill() { holder_.Kill(); }

 private:
  std::filesystem::path file_;
  std::optional<off_t> byte_;  // none: the whole file
  ForkedHolder holder_;
};

}  // namespace velora::testing
