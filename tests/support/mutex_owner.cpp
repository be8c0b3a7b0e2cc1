/*
 * Drives a forked child that owns a named mutex, talking to it over two pipes. The parent writes
 * one-byte commands and reads each answer back, so Take and Release return only after the child
 * has acted. Kill reaps the child and sets pid_ to -1, so the destructor's call to Kill does
 * nothing after an earlier one.
 */
#include "tests/support/mutex_owner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ce/kernel/named_mutex.h"

namespace velora::testing {

MutexOwner::MutexOwner(const char16_t* name, bool takeNow) {
  int report[2];
  int command[2];
  if (pipe(report) != 0) return;
  // If a pipe fails, no child is forked and pid_ stays -1, so Kill does nothing.
  if (pipe(command) != 0) {
    close(report[0]);
    close(report[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(report[0]);
    close(command[1]);
    // The child serves commands until read returns 0 or fails, which happens once the parent
    // closes command_; then it exits.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    // 't' takes the mutex and reports the wait's result, 'r' releases it and
    // reports that it did.
    for (char c = 0; read(command[0], &c, 1) == 1;) {
      if (c == 't') {
        const DWORD result = WaitForMutex(mutex, 1000);
        if (write(report[1], &result, sizeof result) != sizeof result) _exit(1);
      } else {
        ReleaseMutex(mutex);
        if (write(report[1], &c, 1) != 1) _exit(1);
      }
    }
    _exit(0);
  }
  // Each side closes the ends it does not use, so the child's read sees end of file when the
  // parent closes command_.
  close(report[1]);
  close(command[0]);
  report_ = report[0];
  command_ = command[1];
  // A failed fork leaves pid_ negative, so the first take is skipped and result_ keeps its initial
  // value.
  if (pid_ > 0 && takeNow) result_ = Take();
}

DWORD MutexOwner::Take() {
  char c = 't';
  DWORD result = WAIT_FAILED;
  // A dead child makes the write or the read fail, and Take then answers WAIT_FAILED.
  if (write(command_, &c, 1) != 1 || read(report_, &result, sizeof result) != sizeof result) return WAIT_FAILED;
  return result;
}

MutexOwner::~MutexOwner() {
  Kill();
  close(report_);
  close(command_);
}

void MutexOwner::Release() {
  char c = 'r';
  if (write(command_, &c, 1) != 1) return;
  if (read(report_, &c, 1) != 1) return;
}

void MutexOwner::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace velora::testing
