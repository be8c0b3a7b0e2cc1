// The top-most band of the device's z-order.
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/window_list.h"
#include "platform/ce/windows/internal/window_table.h"
#include "platform/ce/windows/windows.h"

// Only moves a window into or out of the top-most band. Both SWP_NOMOVE and SWP_NOSIZE are
// required, SWP_NOACTIVATE is the only other flag allowed, and the coordinates are ignored.
BOOL SetWindowPos(HWND window, HWND insertAfter, int, int, int, int, UINT flags) {
  constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE;
  const bool band = insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST;
  if (!band || (flags & kKeepPlace) != kKeepPlace || (flags & ~(kKeepPlace | SWP_NOACTIVATE)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ce::detail::ListedWindow listed = ce::detail::FindListedWindow(reinterpret_cast<uintptr_t>(window));
  if (listed.error != ERROR_SUCCESS) {
    SetLastError(listed.error);
    return FALSE;
  }
  // A window missing from the list, or one SetTopMostInWindowList answers false for, fails as an
  // invalid window handle.
  if (!listed.entry || !ce::detail::SetTopMostInWindowList(*listed.entry, insertAfter == HWND_TOPMOST)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}
