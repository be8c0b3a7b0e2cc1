#include "platform/ce/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ce {

int OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    // A FIFO opened to write without a reader, or a device without its
    // driver, answers ENXIO: it is no regular file either.
    if (errno == ENXIO || errno == ENODEV) errno = EINVAL;
    return -1;
  }
  struct stat info {};
  int failed = 0;
  if (fstat(fd, &info) != 0) {
    failed = errno;
  } else if (!S_ISREG(info.st_mode)) {
    failed = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  } else if (info.st_uid != geteuid()) {
    failed = EPERM;
  }
  if (failed == 0) return fd;
  close(fd);
  errno = failed;
  return -1;
}

std::string RefusedFileReason(const std::filesystem::path& path, int error) {
  // EACCES too: a device on a file system mounted without devices, or
  // another user's file this user may not open, is refused before it is
  // looked at.
  if (error != ELOOP && error != EISDIR && error != EINVAL && error != EPERM && error != EACCES) return {};
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  switch (info.st_mode & S_IFMT) {
    case S_IFLNK: return "it is a link";
    case S_IFDIR: return "it is a folder";
    case S_IFIFO: return "it is a FIFO";
    case S_IFSOCK: return "it is a socket";
    case S_IFCHR:
    case S_IFBLK: return "it is a device";
    case S_IFREG: return info.st_uid == geteuid() ? std::string() : "it is another user's file";
    default: return "it is no regular file";
  }
}

std::optional<std::string> ReadToEnd(int fd, int* error) {
  constexpr size_t kChunk = 64 << 10;
  std::string text;
  for (;;) {
    const size_t at = text.size();
    text.resize(at + kChunk);
    const ssize_t n = read(fd, text.data() + at, kChunk);
    const int failed = n < 0 ? errno : 0;
    text.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (failed == EINTR) continue;
    if (failed != 0) {
      *error = failed;
      return std::nullopt;
    }
    if (n == 0) return text;
  }
}

}  // namespace ce
