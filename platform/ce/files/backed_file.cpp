#include "platform/ce/files/backed_file.h"

#include <fcntl.h>

#include <cerrno>

namespace ce {

int BackFile(int fd, off_t size) {
  // Allocating what is allocated already changes nothing, so a file another
  // process backed, or grew larger, stays as it is.
  int error = 0;
  do {
    error = posix_fallocate(fd, 0, size);
  } while (error == EINTR);
  // From offset 0 and a length above 0, EINVAL can only be a file system
  // that cannot allocate ahead.
  if (error == EINVAL && size > 0) error = EOPNOTSUPP;
  return error;
}

}  // namespace ce
