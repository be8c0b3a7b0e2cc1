// Whether this process can take more descriptors now. Asked just after a
// step failed, while what that step opened is still held, it tells a step
// that ran out of descriptors from one that failed for a reason of its own,
// which the step's own result (a database that did not open) does not say.
// Asked at the end of a start, it tells whether the process keeps room to
// serve others.
#pragma once

#include "platform/ce/types.h"

namespace ce {

// ERROR_TOO_MANY_OPEN_FILES when neither this process nor the system has
// `count` descriptors to give at once (EMFILE, ENFILE); ERROR_SUCCESS
// otherwise.
DWORD DescriptorShortage(int count = 1);

}  // namespace ce
