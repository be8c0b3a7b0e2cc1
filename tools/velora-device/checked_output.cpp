/*
 * Implements a streambuf that std::cout writes through for the object's lifetime. Output collects
 * in a fixed buffer and goes to descriptor 1 with write(); the first errno that fails is kept in
 * error_ so that Finish can turn lost output into a failed exit. The buffer is written when it
 * fills (overflow), on a flush (sync), when a line completes on a terminal (xsputn), and in Finish
 * and the destructor.
 */
#include "tools/velora-device/checked_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/ce/velora_assert.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {
namespace {

void HoldClosedStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // Skips a descriptor that is open, or whose check failed for a reason other than being closed.
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: those below are open or held already.
    const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    VELORA_ASSERT(held == fd || held < 0);
  }
}

}  // namespace

// previous_ keeps cout's old buffer so the destructor can restore it.
CheckedOutput::CheckedOutput() : byLine_(isatty(STDOUT_FILENO) == 1), previous_(std::cout.rdbuf(this)) {
  HoldClosedStandardDescriptors();
  setp(buffer_, buffer_ + sizeof buffer_);
}

CheckedOutput::~CheckedOutput() {
  WriteOut();
  std::cout.rdbuf(previous_);
}

bool CheckedOutput::WriteOut() {
  const char* next = pbase();
  // Once error_ is set nothing more is written: the buffer is emptied and false returned.
  while (next < pptr() && error_ == 0) {
    const ssize_t written = write(STDOUT_FILENO, next, static_cast<size_t>(pptr() - next));
    if (written > 0) {
      next += written;
    } else if (written == 0) {
      // A write of zero bytes makes no progress; ENOSPC is recorded for it so the loop ends.
      error_ = ENOSPC;
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
  // The buffer is reset even after a failure, dropping what was left, so later output still has
  // room.
  setp(buffer_, buffer_ + sizeof buffer_);
  return error_ == 0;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
  if (!WriteOut()) return traits_type::eof();
  // overflow(eof) only flushes and stores nothing.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize CheckedOutput::xsputn(const char_type* text, std::streamsize count) {
  const std::streamsize put = std::streambuf::xsputn(text, count);
  // Writes at once only when the text just put holds a newline.
  if (byLine_ && std::memchr(text, '\n', static_cast<size_t>(put)) != nullptr) WriteOut();
  return put;
}

int CheckedOutput::sync() { return WriteOut() ? 0 : -1; }

int CheckedOutput::Finish(int status, std::ostream& err) {
  if (WriteOut()) return status;
  const int failed = Fail(err, std::string("cannot write the output: ") + std::strerror(error_));
  // A command that already failed keeps its own status; only a success becomes 1.
  return status == kExitOk ? failed : status;
}

}  // namespace velora::device
