// An exclusive lock on a file under run/ (run/NAME), held for the lifetime of
// the object, so that processes of one device root take turns changing a
// record they share.
#pragma once

#include <string_view>

namespace ce {

class RunLock {
 public:
  explicit RunLock(std::string_view name);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // False when the lock file cannot be opened or locked.
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace ce
