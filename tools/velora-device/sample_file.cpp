/*
 * Opens a file only after stat shows that it is regular, and checks the opened descriptor a second
 * time. When the file is refused, the object records either the errno of the call that failed or
 * what kind of file it is instead. Read then pulls the whole file through one 64 KiB buffer on the
 * stack.
 */
#include "tools/velora-device/sample_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/velora-device/command_errors.h"

namespace velora::device {
namespace {

// What a file that is no regular file is, as its mode (links followed) tells.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

}  // namespace

SampleFile::SampleFile(const std::filesystem::path& file) {
  struct stat info {};
  // stat follows links, so a link to a regular file passes.
  if (stat(file.c_str(), &info) != 0) {
    error_ = errno;
    return;
  }
  if (S_ISREG(info.st_mode)) {
    fd_ = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // fstat refreshes info from the descriptor, so the check below tests the file that was opened,
    // not only what stat saw.
    if (fd_ < 0 || fstat(fd_, &info) != 0) {
      error_ = errno;
      if (fd_ >= 0) close(fd_);
      fd_ = -1;
      return;
    }
  }
  // This is reached both when stat saw no regular file, with no descriptor yet, and when the
  // opened descriptor is not a regular file.
  if (!S_ISREG(info.st_mode)) {
    kind_ = KindOf(info.st_mode);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
}

SampleFile::~SampleFile() {
  if (fd_ >= 0) close(fd_);
}

std::string SampleFile::Refusal(std::string_view wanted) const {
  if (kind_ != nullptr) return ": it is no " + std::string(wanted) + " (" + kind_ + ")";
  return ErrnoReason(error_);
}

int SampleFile::Read(const std::function<int(std::string_view chunk)>& take) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    // A read cut short by a signal is tried again; a count of 0 is the end of the file, and a
    // negative count returns its errno.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : 0;
    if (const int error = take(std::string_view(buffer, static_cast<size_t>(got))); error != 0) return error;
  }
}

}  // namespace velora::device
