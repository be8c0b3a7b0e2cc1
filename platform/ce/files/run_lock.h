// An exclusive lock on a file under run/ (run/NAME), held for the lifetime of
// the object, so that processes of one device root take turns changing a
// record they share.
//
// The records behind these locks are read and replaced in milliseconds, so a
// taker waits for a holder at most kRunLockWait: a holder that keeps the lock
// longer has hung or been stopped (a debugger, Ctrl-Z), and must not stop
// every process of the device with it. The call that wanted the lock fails
// instead, and one debug line names the lock.
#pragma once

#include <chrono>
#include <string_view>

#include "platform/ce/types.h"

namespace ce {

inline constexpr std::chrono::seconds kRunLockWait{5};

class RunLock {
 public:
  // NAME may lead into a folder of run/ that exists ("folder/NAME").
  explicit RunLock(std::string_view name);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Why it is not held: ERROR_TIMEOUT when another process kept it for the
  // whole wait, ERROR_PATH_NOT_FOUND when the file cannot be opened or
  // locked; 0 while held.
  DWORD error() const { return error_; }

 private:
  int fd_;
  DWORD error_ = 0;
};

}  // namespace ce
