/*
 * Keeps the process's window classes, keyed by a folded class name, and its windows, keyed by
 * handle, in maps under one mutex. Each window records its procedure, its creating thread and that
 * thread's queue. Posts and timers go to the queue, while creating, sending and destroying call
 * the procedure directly on the owner thread. Lookups copy a record out, so procedures run with
 * the lock released. GetMessageW and PeekMessageW read the calling thread's queue, and
 * DispatchMessageW hands what they return to a window procedure or a timer callback.
 */
#include "platform/ce/windows.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/ce/clock.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/message_queue.h"
#include "platform/ce/text.h"

namespace {

using ce::detail::MessageQueue;

// The queue is shared with the creating thread, so a copy taken by FindWindow keeps the queue
// alive after the window is gone.
struct Window {
  WNDPROC procedure;
  std::shared_ptr<MessageQueue> queue;
  std::thread::id owner;
  RECT rect;
};

std::mutex g_mutex;
std::unordered_map<std::u16string, WNDCLASSW> g_classes;  // by folded name
std::unordered_map<HWND, Window> g_windows;
// Window handles count up by 4 from 0x10000 and atoms by 1 from 0xC000; neither counter goes back.
uintptr_t g_nextWindow = 0x10000;
ATOM g_nextAtom = 0xC000;

// Two names that fold to the same key are one class for registering, finding and unregistering.
std::u16string ClassKey(LPCWSTR name) { return ce::FoldAscii(std::u16string_view(name)); }

// Copies the record out under the lock, so the caller can call the procedure with the lock
// released.
bool FindWindow(HWND hwnd, Window* window) {
  std::lock_guard lock(g_mutex);
  const auto it = g_windows.find(hwnd);
  if (it == g_windows.end()) return false;
  *window = it->second;
  return true;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(g_mutex);
  // emplace keeps the existing entry, so the first registration of a name wins.
  if (!g_classes.emplace(ClassKey(windowClass->lpszClassName), *windowClass).second) {
    SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
    return 0;
  }
  return g_nextAtom++;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  if (className == nullptr) return FALSE;
  std::lock_guard lock(g_mutex);
  return g_classes.erase(ClassKey(className)) == 1 ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  if (className == nullptr) return nullptr;
  HWND hwnd;
  WNDPROC procedure;
  {
    // The window is listed before WM_CREATE, so its procedure can already use the handle; the lock
    // is dropped before the call. A window at x 10, y 20, 100 wide and 50 high gets the rect {10,
    // 20, 110, 70}.
    std::lock_guard lock(g_mutex);
    const auto it = g_classes.find(ClassKey(className));
    if (it == g_classes.end()) {
      SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
      return nullptr;
    }
    procedure = it->second.lpfnWndProc;
    hwnd = reinterpret_cast<HWND>(g_nextWindow);
    g_nextWindow += 4;
    g_windows.emplace(hwnd, Window{procedure, MessageQueue::ForThisThread(), std::this_thread::get_id(),
                                   RECT{x, y, x + width, y + height}});
  }
  CREATESTRUCTW create{param,  instance, menu,  parent,     height,    width,
                       y,      x,        static_cast<LONG>(style), windowName, className, exStyle};
  if (procedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    // The refused window still gets WM_DESTROY before it is unlisted.
    DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  Window window;
  // Only the creating thread may destroy a window; any other thread gets ERROR_INVALID_HANDLE.
  if (!FindWindow(hwnd, &window) || window.owner != std::this_thread::get_id()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // WM_DESTROY comes while the handle is still listed, so the procedure can still use it.
  window.procedure(hwnd, WM_DESTROY, 0, 0);
  window.queue->Forget(hwnd);
  std::lock_guard lock(g_mutex);
  g_windows.erase(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  return g_windows.count(hwnd) == 1 ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window window;
  if (rect == nullptr || !FindWindow(hwnd, &window)) return FALSE;
  *rect = window.rect;
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<MessageQueue> queue;
  if (hwnd == nullptr) {
    queue = MessageQueue::ForThisThread();
  } else {
    Window window;
    if (!FindWindow(hwnd, &window)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    queue = window.queue;
  }
  // The message is stamped with the tick count and a zero point.
  queue->Post(MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}});
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window window;
  if (!FindWindow(hwnd, &window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // For a window of another thread the procedure is not called; the result is 0 with
  // ERROR_NOT_SUPPORTED.
  if (window.owner != std::this_thread::get_id()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  return window.procedure(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { MessageQueue::ForThisThread()->Quit(exitCode); }

BOOL GetMessageW(MSG* message, HWND hwnd, UINT first, UINT last) {
  if (message == nullptr || (hwnd != nullptr && !IsWindow(hwnd))) return -1;
  MessageQueue::ForThisThread()->Get(message, hwnd, first, last, true, true);
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* message, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (message == nullptr) return FALSE;
  // PM_REMOVE decides whether the message leaves the queue; FALSE when Get finds nothing.
  return MessageQueue::ForThisThread()->Get(message, hwnd, first, last, false, (remove & PM_REMOVE) != 0) ? TRUE
                                                                                                          : FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
  if (message == nullptr) return 0;
  // A timer message with a callback in lParam goes to that callback with the timer id and the
  // current tick count, not to the window procedure.
  if (message->message == WM_TIMER && message->lParam != 0) {
    reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
    return 0;
  }
  Window window;
  // Messages with no window, or for an unknown one, come back as 0 unhandled.
  if (message->hwnd == nullptr || !FindWindow(message->hwnd, &window)) return 0;
  return window.procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM) {
  // Only WM_CLOSE does anything: it destroys the window.
  if (message == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapse, TIMERPROC procedure) {
  if (hwnd == nullptr) return MessageQueue::ForThisThread()->SetTimer(nullptr, id, elapse, procedure);
  Window window;
  if (!FindWindow(hwnd, &window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  window.queue->SetTimer(hwnd, id, elapse, procedure);
  // The queue's answer is not used: a window timer returns its own id, or 1 for id 0.
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, uintptr_t id) {
  std::shared_ptr<MessageQueue> queue = MessageQueue::ForThisThread();
  if (hwnd != nullptr) {
    Window window;
    if (!FindWindow(hwnd, &window)) return FALSE;
    // A window timer is killed in its owner's queue, a thread timer in the calling thread's.
    queue = window.queue;
  }
  return queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}
