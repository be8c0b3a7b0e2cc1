// Whether this process can take more descriptors now. Asked just after a
// step failed, while what that step opened is still held, it tells a step
// that ran out of descriptors from one that failed for a reason of its own,
// which the step's own result (a database that did not open) does not say.
// Held across a start, a reserve keeps the descriptors the process will
// need once started from what the start opens.
#pragma once

#include <vector>

#include "platform/ce/types.h"

namespace ce {

// ERROR_TOO_MANY_OPEN_FILES when neither this process nor the system has
// `count` descriptors to give at once (EMFILE, ENFILE); ERROR_SUCCESS
// otherwise.
DWORD DescriptorShortage(int count = 1);

// `count` descriptors held aside while it lives, so that nothing else the
// process opens meanwhile takes them; given back when it goes.
class DescriptorReserve {
 public:
  explicit DescriptorReserve(int count);
  ~DescriptorReserve();
  DescriptorReserve(const DescriptorReserve&) = delete;
  DescriptorReserve& operator=(const DescriptorReserve&) = delete;

  // As DescriptorShortage: ERROR_TOO_MANY_OPEN_FILES when not all could be
  // held (then none is), ERROR_SUCCESS otherwise.
  DWORD error() const { return error_; }

 private:
  std::vector<int> held_;
  DWORD error_ = 0;
};

}  // namespace ce
