#include "platform/ce/files/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"

namespace ce {
namespace {

// How often a taker looks again at a lock another process holds: short beside
// the holders' milliseconds, so that a free lock is soon taken.
constexpr auto kLookAgain = std::chrono::milliseconds(1);

}  // namespace

RunLock::RunLock(std::string_view name)
    : fd_(open((RunDirectory() / std::string(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
  if (fd_ < 0) {
    error_ = ERROR_PATH_NOT_FOUND;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + kRunLockWait;
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      error_ = ERROR_PATH_NOT_FOUND;
    } else if (std::chrono::steady_clock::now() >= deadline) {
      NKDbgPrintfW(u"Run lock: another process kept run/%hs for %d s; not taken\n",
                   name,
                   static_cast<int>(kRunLockWait.count()));
      error_ = ERROR_TIMEOUT;
    } else {
      std::this_thread::sleep_for(kLookAgain);
      continue;
    }
    close(fd_);
    fd_ = -1;
    return;
  }
}

RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace ce
