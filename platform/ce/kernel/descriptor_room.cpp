#include "platform/ce/kernel/descriptor_room.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"

namespace ce {

DWORD DescriptorShortage(int count) {
  // Eventfds need no file system, so a locked-down or full one cannot stand
  // in for a want of descriptors.
  std::vector<int> probes;
  probes.reserve(static_cast<size_t>(count));
  int error = 0;
  while (static_cast<int>(probes.size()) < count) {
    const int probe = eventfd(0, EFD_CLOEXEC);
    if (probe < 0) {
      error = errno;
      break;
    }
    probes.push_back(probe);
  }
  for (const int probe : probes) close(probe);
  return error == EMFILE || error == ENFILE ? ErrorFromErrno(error) : ERROR_SUCCESS;
}

}  // namespace ce
