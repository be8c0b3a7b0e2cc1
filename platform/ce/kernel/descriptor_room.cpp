#include "platform/ce/kernel/descriptor_room.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"

namespace ce {

DWORD DescriptorShortage() {
  // An eventfd needs no file system, so a locked-down or full one cannot
  // stand in for a want of descriptors.
  const int probe = eventfd(0, EFD_CLOEXEC);
  if (probe >= 0) {
    close(probe);
    return ERROR_SUCCESS;
  }
  return errno == EMFILE || errno == ENFILE ? ErrorFromErrno(errno) : ERROR_SUCCESS;
}

}  // namespace ce
