/*
 * Runs one background thread that polls an eventfd, used only to stop it, alongside the change
 * signal's inotify descriptor, and calls readChanges after each wake. The constructor records why
 * the thread could not start instead of throwing; the destructor writes the eventfd, joins, then
 * closes it.
 */
#include "platform/ce/registry/change_signal_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/ce/errno_errors.h"
#include "platform/ce/kernel/thread_room.h"

namespace ce::registry {
namespace {

constexpr int kLookEveryMs = 50;

}  // namespace

ChangeSignalThread::ChangeSignalThread(const std::filesystem::path& databaseFile, std::function<void()> readChanges)
    : readChanges_(std::move(readChanges)), signal_(databaseFile) {
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stopFd_ < 0) {
    error_ = ErrorFromErrno(errno);
    return;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    error_ = ThreadShortage();
  }
}

ChangeSignalThread::~ChangeSignalThread() {
  if (stopFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  if (stopFd_ >= 0) close(stopFd_);
}

void ChangeSignalThread::Run() {
  pollfd fds[2] = {{stopFd_, POLLIN, 0}, {signal_.fd(), POLLIN, 0}};
  const bool signalled = signal_.ok();
  for (;;) {
    // Without a watch, fds[1] is left out and poll times out every 50 ms, so readChanges still
    // runs on a steady beat.
    poll(fds, signalled ? 2 : 1, signalled ? -1 : kLookEveryMs);
    // The stop request wins over a pending change, so no read starts once the destructor has asked
    // to stop.
    if (fds[0].revents & POLLIN) return;
    // Drained before the log is read: a change signalled meanwhile wakes the
    // next poll.
    signal_.Drain();
    readChanges_();
  }
}

}  // namespace ce::registry
