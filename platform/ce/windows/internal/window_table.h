// The windows of this process as the window calls share them: each window's
// record, kept by windows.cpp, and the handles that stand here for windows of
// other processes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/message_queue.h"
#include "platform/ce/windows/windows.h"

namespace ce::detail {

enum class ShowState : uint8_t { kHidden, kShown, kMinimised };

struct LocalWindow {
  WNDPROC procedure;
  std::shared_ptr<MessageQueue> queue;
  std::thread::id owner;
  DWORD ownerThread;  // the owner's number, as GetWindowThreadProcessId tells it
  RECT rect;
  std::u16string classKey;
  std::u16string title;
  bool topLevel;
  ShowState show;
  bool invalid;  // needs painting
};

// A copy of the window's record; false when the handle is no window of this
// process.
bool LookUpWindow(HWND window, LocalWindow* record);
// Runs `change` on the record under the table's lock, so it must not call
// back into the window calls; false when there is no such window.
bool ChangeWindow(HWND window, const std::function<void(LocalWindow&)>& change);
// A shown window of the calling thread that needs painting and passes the
// filter (null takes any); null when there is none.
HWND WindowToPaint(HWND filter);

bool LookUpRemoteWindow(HWND window, RemoteWindow* remote);
// The same window of another process always gets the same handle here.
HWND HandleForRemote(const RemoteWindow& remote);

// WM_ACTIVATE to a window of this process: its procedure at once on the owner
// thread, else posted to that thread's queue.
void DeliverActivate(HWND window, WPARAM wParam);

}  // namespace ce::detail
