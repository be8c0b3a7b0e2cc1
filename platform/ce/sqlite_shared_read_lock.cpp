#include "platform/ce/sqlite_shared_read_lock.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

namespace ce::sqlite {
namespace {

// SQLite's SHARED lock on a database file: a read lock on these bytes,
// which its EXCLUSIVE lock takes for writing (os_unix.c: SHARED_FIRST,
// SHARED_SIZE, past the PENDING byte at 1 GiB and the RESERVED byte).
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;

// The longest pause between two tries while a writer holds the bytes.
constexpr std::chrono::milliseconds kLongestPause{50};

bool Lock(int descriptor, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = kSharedFirst;
  range.l_len = kSharedSize;
  return fcntl(descriptor, F_OFD_SETLK, &range) == 0;
}

}  // namespace

SharedReadLock::SharedReadLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
    : file_(open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (file_.descriptor() < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{1};
  while (!(held_ = Lock(file_.descriptor(), F_RDLCK))) {
    if (errno != EAGAIN || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
  }
}

SharedReadLock::~SharedReadLock() { Release(); }

SharedReadLock::SharedReadLock(SharedReadLock&& other) noexcept
    : file_(std::move(other.file_)), held_(std::exchange(other.held_, false)) {}

SharedReadLock& SharedReadLock::operator=(SharedReadLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::move(other.file_);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

void SharedReadLock::Release() {
  // The descriptor may outlive this, kept until the file's last connection
  // closes: the bytes are let go now.
  if (std::exchange(held_, false)) Lock(file_.descriptor(), F_UNLCK);
}

}  // namespace ce::sqlite
