#include "platform/ce/registry/change_signal.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace ce::registry {
namespace {

int OpenSignalFile(const std::filesystem::path& file) { return open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }

}  // namespace

std::filesystem::path ChangeSignalFile(const std::filesystem::path& databaseFile) {
  std::filesystem::path file = databaseFile;
  file += "-changes";
  return file;
}

void RaiseChangeSignal(const std::filesystem::path& databaseFile) {
  const int fd = OpenSignalFile(ChangeSignalFile(databaseFile));
  if (fd < 0) return;
  const char signal = 1;
  [[maybe_unused]] const ssize_t written = pwrite(fd, &signal, sizeof signal, 0);
  close(fd);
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
