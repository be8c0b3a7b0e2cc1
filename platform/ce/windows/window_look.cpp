/*
 * Both functions clear the last error first, so ERROR_SUCCESS afterwards marks a real answer and
 * any other value means the windows could not be read.
 */
#include "platform/ce/windows/window_look.h"

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace ce {

DWORD LookForWindow(LPCWSTR className, LPCWSTR windowName, HWND* found) {
  SetLastError(ERROR_SUCCESS);
  *found = FindWindowW(className, windowName);
  return *found != nullptr ? ERROR_SUCCESS : GetLastError();
}

bool WindowGone(HWND window) {
  SetLastError(ERROR_SUCCESS);
  return !IsWindow(window) && GetLastError() == ERROR_SUCCESS;
}

}  // namespace ce
