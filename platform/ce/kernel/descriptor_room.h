// Whether this process can take one more descriptor now. Asked just after a
// step failed, while what that step opened is still held, it tells a step
// that ran out of descriptors from one that failed for a reason of its own,
// which the step's own result (a database that did not open) does not say.
#pragma once

#include "platform/ce/types.h"

namespace ce {

// ERROR_TOO_MANY_OPEN_FILES when neither this process nor the system has a
// descriptor to give (EMFILE, ENFILE); ERROR_SUCCESS otherwise.
DWORD DescriptorShortage();

}  // namespace ce
