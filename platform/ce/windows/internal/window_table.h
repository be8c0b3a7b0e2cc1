// The windows of this process as the window calls share them: each window's
// record, kept by windows.cpp, and what names windows of other processes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/internal/window_list.h"
#include "platform/ce/windows/internal/window_records.h"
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
  std::u16string className;  // as the window was made with it
  std::u16string title;
  std::u16string module;  // its process's module when it was made
  bool topLevel;
  // A child's parent, a top-level window's owner (maybe another process's).
  HWND parent;
  // The owner as the device names it; pid 0 for none or a child.
  WindowId ownerId;
  // Its slot of the device's z-order; kNoOrderSlot for a child.
  uint32_t orderSlot;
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

// This process's windows as the device's other processes read them: a
// child whose parent is gone is left out.
std::vector<WindowRecord> OwnWindowRecords();

// Another process's window, found in the device's records: ERROR_SUCCESS
// with `remote` set, ERROR_INVALID_HANDLE when no other process has such a
// window, or why the records could not be read.
DWORD LookUpRemoteWindow(HWND window, RemoteWindow* remote);
// The handle of a window the list names: handles are device-wide.
HWND HandleOfWindow(const WindowId& window);

// WM_ACTIVATE to a window of this process: its procedure at once on the owner
// thread, else posted to that thread's queue.
void DeliverActivate(HWND window, WPARAM wParam);

}  // namespace ce::detail
