// Looks at other programs' windows that tell a failed look apart from an
// answer. A look that could not read the device's windows (this process out
// of descriptors, say) says nothing of any window: a caller that starts a
// program when none runs, waits for a window to go, or forgets what it kept
// for gone windows must not take it for "none" or "gone".
#pragma once

#include "platform/ce/windows/windows.h"

namespace ce {

// FindWindowW's window in `found` (null when none matches) and
// ERROR_SUCCESS; why the device's windows could not be read otherwise.
DWORD LookForWindow(LPCWSTR className, LPCWSTR windowName, HWND* found);

// True only when the window is gone for sure; false while it is there (last
// error ERROR_SUCCESS) or could not be looked at (last error why).
bool WindowGone(HWND window);

}  // namespace ce
