#include "platform/ce/registry/change_signal.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

#include "platform/ce/files/backed_file.h"

namespace ce::registry {
namespace {

// The file: the count in its first eight bytes, then the byte whose write is
// the signal.
constexpr off_t kSignalByte = sizeof(uint64_t);
constexpr off_t kFileSize = 16;

int OpenSignalFile(const std::filesystem::path& file) { return open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }

}  // namespace

std::filesystem::path ChangeSignalFile(const std::filesystem::path& databaseFile) {
  std::filesystem::path file = databaseFile;
  file += "-changes";
  return file;
}

ChangeSignal::ChangeSignal(const std::filesystem::path& databaseFile)
    : fd_(OpenSignalFile(ChangeSignalFile(databaseFile))) {
  if (fd_ < 0) return;
  // Processes that open a new file at once both grow it to the same size; a
  // mapping past the file's end, or over a block a full disk could not give,
  // would fault. Without the count, the signal byte still wakes the watchers.
  if (BackFile(fd_, kFileSize) != 0) return;
  void* mapped = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (mapped != MAP_FAILED) count_ = static_cast<uint64_t*>(mapped);
}

ChangeSignal::~ChangeSignal() {
  if (count_ != nullptr) munmap(count_, sizeof(uint64_t));
  if (fd_ >= 0) close(fd_);
}

void ChangeSignal::Raise() {
  if (count_ != nullptr) std::atomic_ref<uint64_t>(*count_).fetch_add(1, std::memory_order_release);
  if (fd_ < 0) return;
  const char signal = 1;
  [[maybe_unused]] const ssize_t written = pwrite(fd_, &signal, sizeof signal, kSignalByte);
}

uint64_t ChangeSignal::Count() {
  if (count_ == nullptr) return ++unmappedCount_;
  return std::atomic_ref<uint64_t>(*count_).load(std::memory_order_acquire);
}

ChangeSignalWatch::ChangeSignalWatch(const std::filesystem::path& databaseFile)
    : file_(ChangeSignalFile(databaseFile)), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  Follow();
}

ChangeSignalWatch::~ChangeSignalWatch() {
  if (fd_ >= 0) close(fd_);
}

void ChangeSignalWatch::Follow() {
  if (fd_ < 0) return;
  // Made when missing, so that the first writer's signal is already watched.
  if (const int file = OpenSignalFile(file_); file >= 0) close(file);
  watch_ = inotify_add_watch(fd_, file_.c_str(), IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF);
}

void ChangeSignalWatch::Drain() {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[4096];
  bool replaced = false;
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) replaced = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (replaced) {
    if (watch_ >= 0) inotify_rm_watch(fd_, watch_);
    Follow();
  }
}

}  // namespace ce::registry
