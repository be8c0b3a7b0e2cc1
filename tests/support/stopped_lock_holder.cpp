#include "tests/support/stopped_lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/test_deadline.h"

namespace velora::testing {
namespace {

// Whether another open file description holds an exclusive lock on the file.
bool LockedElsewhere(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return locked;
}

}  // namespace

StoppedLockHolder::StoppedLockHolder(std::filesystem::path file)
    : file_(std::move(file)), holder_([this]() -> std::optional<std::string> {
        const int fd = open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) return std::nullopt;
        return "held";
      }) {
  if (held()) holder_.Stop();
}

::testing::AssertionResult StoppedLockHolder::ReturnsWhileHeld(const std::function<void()>& call) {
  std::mutex mutex;  // guards returned and killed
  std::condition_variable changed;
  bool returned = false;
  bool killed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (changed.wait_for(lock, TestDeadline(), [&] { return returned; })) return;
    holder_.Kill();
    killed = true;
  });
  call();
  {
    const std::lock_guard lock(mutex);
    returned = true;
  }
  changed.notify_all();
  watchdog.join();
  if (killed) return ::testing::AssertionFailure() << "the call waited for " << file_ << " past the suite's deadline";
  if (!LockedElsewhere(file_)) return ::testing::AssertionFailure() << "the holder of " << file_ << " let go of it";
  return ::testing::AssertionSuccess();
}

}  // namespace velora::testing
