#include "platform/ce/kernel/descriptor_room.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"

namespace ce {

DWORD DescriptorShortage(int count) { return DescriptorReserve(count).error(); }

DescriptorReserve::DescriptorReserve(int count) {
  // Eventfds need no file system, so a locked-down or full one cannot stand
  // in for a want of descriptors.
  held_.reserve(static_cast<size_t>(count));
  while (static_cast<int>(held_.size()) < count) {
    const int descriptor = eventfd(0, EFD_CLOEXEC);
    if (descriptor < 0) {
      const int error = errno;
      // Any other failure says nothing of the descriptors left.
      if (error != EMFILE && error != ENFILE) return;
      error_ = ErrorFromErrno(error);
      for (const int taken : held_) close(taken);
      held_.clear();
      return;
    }
    held_.push_back(descriptor);
  }
}

DescriptorReserve::~DescriptorReserve() {
  for (const int descriptor : held_) close(descriptor);
}

}  // namespace ce
