// Showing, minimising and painting windows of this process.
#include <memory>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/display.h"
#include "platform/ce/windows/internal/foreground_record.h"
#include "platform/ce/windows/internal/window_table.h"
#include "platform/ce/windows/windows.h"

using ce::detail::LocalWindow;
using ce::detail::ShowState;

// SW_SHOWNORMAL, SW_SHOW, SW_RESTORE and SW_MAXIMIZE all just show the window; any command other
// than these, hide and minimise fails with ERROR_INVALID_PARAMETER.
BOOL ShowWindow(HWND hwnd, int command) {
  ShowState next;
  switch (command) {
    case SW_HIDE: next = ShowState::kHidden; break;
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_RESTORE:
    case SW_MAXIMIZE: next = ShowState::kShown; break;
    case SW_MINIMIZE: next = ShowState::kMinimised; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  ShowState before = ShowState::kHidden;
  std::shared_ptr<ce::detail::MessageQueue> queue;
  // The old state is read and the new one set in one step under the table lock. The queue is kept
  // so it can be woken after the lock is released, since that lock is never held while calling
  // into a queue.
  const bool found = ce::detail::ChangeWindow(hwnd, [&](LocalWindow& window) {
    before = window.show;
    window.show = next;
    if (next == ShowState::kShown && before != ShowState::kShown) window.invalid = true;
    queue = window.queue;
  });
  // The handle is not one of this process's windows, so the request goes over the window link; the
  // answer is whether the other process's window was visible.
  if (!found) {
    ce::detail::RemoteWindow remote;
    BOOL wasVisible = FALSE;
    DWORD error = ce::detail::LookUpRemoteWindow(hwnd, &remote);
    if (error == ERROR_SUCCESS) error = ce::detail::ShowRemoteWindow(remote, command, &wasVisible);
    if (error != 0) SetLastError(error);
    return wasVisible;
  }
  // The owner thread may be waiting with nothing but this paint to do.
  if (next == ShowState::kShown && before != ShowState::kShown) queue->Wake();
  // Hiding or minimising the foreground window clears the record and sends it an inactive
  // WM_ACTIVATE, with high word 1 when it is minimised.
  if (next != ShowState::kShown && ce::detail::ClearForegroundRecord(hwnd)) {
    ce::detail::DeliverActivate(hwnd, MAKEWPARAM(WA_INACTIVE, next == ShowState::kMinimised ? 1 : 0));
  }
  // A minimised window counts as having been visible.
  return before != ShowState::kHidden ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  LocalWindow window;
  return ce::detail::LookUpWindow(hwnd, &window) && window.show == ShowState::kMinimised ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  LocalWindow window;
  if (!ce::detail::LookUpWindow(hwnd, &window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Only a shown window that needs painting is painted, and it is painted at once through its
  // procedure.
  if (window.invalid && window.show == ShowState::kShown) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (paint == nullptr) return nullptr;
  RECT rect{};
  // The invalid mark is cleared first, so the queue offers no WM_PAINT for this window until it is
  // marked again.
  if (!ce::detail::ChangeWindow(hwnd, [&rect](LocalWindow& window) {
        window.invalid = false;
        rect = window.rect;
      })) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The paint rectangle is in client coordinates: for example, a window rect of 10,20,110,70 gives
  // 0,0,100,50.
  const HDC dc = GetDC(hwnd);
  *paint = PAINTSTRUCT{dc, FALSE, RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}, FALSE, FALSE, {}};
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  // Succeeds only when ReleaseDC returns 1.
  return paint != nullptr && ReleaseDC(hwnd, paint->hdc) == 1 ? TRUE : FALSE;
}

// Translates nothing: it always returns FALSE.
BOOL TranslateMessage(const MSG*) { return FALSE; }
