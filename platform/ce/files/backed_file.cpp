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
  return error;
}

}  // namespace ce
