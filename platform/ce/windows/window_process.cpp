/*
 * Answers from this process's window table alone, under its lock.
 */
#include "platform/ce/windows/window_process.h"

#include "platform/ce/windows/internal/window_lookup.h"

namespace ce {

bool IsWindowOfThisProcess(HWND window) { return detail::IsLocalWindow(window); }

}  // namespace ce
