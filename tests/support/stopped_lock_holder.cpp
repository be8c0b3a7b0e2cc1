/*
 * Builds the lock a forked child takes on a file, either flock on the whole file or an
 * open-file-description write lock on one byte, and checks from a fresh descriptor whether some
 * other description still holds it. The constructor hands ForkedHolder a function that opens,
 * creating if needed, and locks the file, reporting "held" on success; the holder is stopped only
 * after that report. ReturnsWhileHeld runs the call through the holder and then confirms the lock
 * is still held, so a call that returned only because the child let go counts as a failure.
 */
#include "tests/support/stopped_lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace velora::testing {
namespace {

struct flock ByteLock(off_t byte) {
  // Zero-filled, so l_pid is 0 as open-file-description locks require; the range is exactly one
  // byte.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return lock;
}

// Takes the holder's lock on `fd`, waiting for it.
bool Lock(int fd, std::optional<off_t> byte) {
  if (!byte) return flock(fd, LOCK_EX) == 0;
  struct flock lock = ByteLock(*byte);
  // An open-file-description lock conflicts with every other description, even within one process,
  // so LockedElsewhere can see it from the test process.
  return fcntl(fd, F_OFD_SETLKW, &lock) == 0;
}

// Whether another open file description holds a lock on the file, or on
// `byte` of it.
bool LockedElsewhere(const std::filesystem::path& file, std::optional<off_t> byte) {
  // A file that cannot be opened counts as not locked.
  const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool locked = false;
  if (byte) {
    struct flock lock = ByteLock(*byte);
    // F_OFD_GETLK changes l_type to F_UNLCK when no other description holds a conflicting lock.
    locked = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  } else {
    // Only EWOULDBLOCK means another holder; when the lock is granted here, closing fd below drops
    // it again.
    locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  }
  close(fd);
  return locked;
}

}  // namespace

StoppedLockHolder::StoppedLockHolder(std::filesystem::path file, std::optional<off_t> byte)
    : file_(std::move(file)), byte_(byte), holder_([this]() -> std::optional<std::string> {
        const int fd = open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || !Lock(fd, byte_)) return std::nullopt;
        return "held";
      }) {
  // A child that failed to lock is not stopped, and held() stays false for the test to check.
  if (held()) holder_.Stop();
}

::testing::AssertionResult StoppedLockHolder::ReturnsWhileHeld(const std::function<void()>& call) {
  if (!holder_.ReturnsWhileHeld(call))
    return ::testing::AssertionFailure() << "the call waited for " << file_ << " past the suite's deadline";
  if (!LockedElsewhere(file_, byte_))
    return ::testing::AssertionFailure() << "the holder of " << file_ << " let go of it";
  return ::testing::AssertionSuccess();
}

}  // namespace velora::testing
