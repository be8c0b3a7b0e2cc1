// Window handles are numbered device-wide, so that a handle one process
// hands another (in shared memory, in a message) names the same window
// there. The last number given out is kept in run/window_handles.
#pragma once

#include <cstdint>

namespace ce::detail {

// A 32-bit handle above `atLeast` (this process's last one) that no window
// of the device root has had; `atLeast` + 4 when run/ cannot keep the count.
uint32_t NextWindowHandle(uint32_t atLeast);

}  // namespace ce::detail
