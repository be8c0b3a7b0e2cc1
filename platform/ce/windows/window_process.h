// Whether a window is one of the calling process's, answered from this
// process's own windows: another process is never asked (IsWindow and
// GetWindowThreadProcessId ask the owner of a handle they do not know), so
// a handle that another process put in a message, naming a window of a
// process that does not answer, costs nothing to check.
#pragma once

#include "platform/ce/windows/windows.h"

namespace ce {

// False for a window of another process and for a handle that names none.
bool IsWindowOfThisProcess(HWND window);

}  // namespace ce
