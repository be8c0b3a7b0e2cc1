#include "platform/ce/windows/windows.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/module.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/idle_hook.h"
#include "platform/ce/windows/internal/foreground_record.h"
#include "platform/ce/windows/internal/procedure_call.h"
#include "platform/ce/windows/internal/publish_retry.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/internal/window_lookup.h"
#include "platform/ce/windows/internal/window_numbers.h"
#include "platform/ce/windows/internal/window_records.h"
#include "platform/ce/windows/internal/window_table.h"
#include "platform/ce/windows/message_queue.h"

namespace {

using ce::detail::LookUpRemoteWindow;
using ce::detail::LookUpWindow;
using ce::detail::MessageQueue;
using ce::detail::RemoteWindow;
using ce::detail::ShowState;
using Window = ce::detail::LocalWindow;

// The window table: classes, this process's windows and the next atom.
// Never held while calling into a message queue: a queue asks for windows to
// paint with its own lock held; nor while writing this process's record.
ce::Mutex g_mutex;
std::unordered_map<std::u16string, WNDCLASSW> g_classes GUARDED_BY(g_mutex);  // by folded name
std::unordered_map<HWND, Window> g_windows GUARDED_BY(g_mutex);
// The last handle this process gave out.
uint32_t g_lastWindow GUARDED_BY(g_mutex) = 0;
ATOM g_nextAtom GUARDED_BY(g_mutex) = 0xC000;

// Orders the writes of this process's record of its windows, so that the
// last one written holds every change made before it; taken before g_mutex.
ce::Mutex g_recordMutex;

std::u16string ClassKey(LPCWSTR name) { return ce::FoldAscii(std::u16string_view(name)); }

uint64_t HandleValue(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }
uint32_t Pid() { return static_cast<uint32_t>(getpid()); }
ce::detail::OrderKey OrderKeyOf(HWND hwnd) {
  return ce::detail::OrderKey{Pid(), static_cast<uint32_t>(HandleValue(hwnd))};
}

// A handle for a new window: the device's next, and none that a window of
// this process has, whatever device root that window was made on; null,
// with `error`, when the device's window numbers cannot be shared.
HWND TakeHandle(DWORD* error) EXCLUDES(g_mutex) {
  for (;;) {
    uint32_t last = 0;
    {
      ce::MutexLock lock(g_mutex);
      last = g_lastWindow;
    }
    const std::optional<uint32_t> handle = ce::detail::NextWindowHandle(last, error);
    if (!handle) return nullptr;
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(*handle));
    ce::MutexLock lock(g_mutex);
    g_lastWindow = std::max(g_lastWindow, *handle);
    if (g_windows.count(hwnd) == 0) return hwnd;
  }
}

// Why the last record written did not reach the device's other processes;
// ERROR_SUCCESS when it did. Each change writes the record afresh, and so
// does a retry while it is not ERROR_SUCCESS, so a failure lasts only until
// a later write succeeds.
std::atomic<DWORD> g_recordError{ERROR_SUCCESS};
// Why this process does not listen for the other processes' requests;
// ERROR_SUCCESS while it does or has no top-level window yet.
std::atomic<DWORD> g_listenError{ERROR_SUCCESS};

void Republish();

// Tells the device's other processes what this one's windows are now.
void PublishRecord() EXCLUDES(g_mutex) {
  ce::MutexLock write(g_recordMutex);
  const DWORD error = ce::detail::WriteOwnRecord(ce::detail::OwnWindowRecords());
  g_recordError.store(error);
  if (error != ERROR_SUCCESS) ce::detail::ArmPublishRetry(&Republish);
}

// Lets the device's other processes reach this one's windows.
// ERROR_SUCCESS, or why this process's windows cannot be reached now.
DWORD PublishListener() {
  const DWORD error = ce::detail::PublishWindows();
  g_listenError.store(error);
  if (error != ERROR_SUCCESS) ce::detail::ArmPublishRetry(&Republish);
  return error;
}

// A retry's turn: what did not reach the device's other processes is
// written again.
void Republish() EXCLUDES(g_mutex) {
  if (g_listenError.load() != ERROR_SUCCESS) PublishListener();
  if (g_recordError.load() != ERROR_SUCCESS) PublishRecord();
}

std::optional<std::u16string> OptionalText(LPCWSTR text) {
  if (text == nullptr) return std::nullopt;
  return std::u16string(text);
}

// 0 or an error code; no timeout waits without limit.
DWORD Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::optional<std::chrono::milliseconds> timeout,
           bool fromOtherProcess, LRESULT* result) {
  Window window;
  if (LookUpWindow(hwnd, &window)) {
    const MSG sentMessage{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}};
    if (window.owner == std::this_thread::get_id()) {
      *result = ce::detail::CallWindowProcedure(window.procedure, sentMessage, fromOtherProcess);
      return 0;
    }
    auto sent = std::make_shared<ce::detail::SentMessage>();
    sent->message = sentMessage;
    sent->procedure = window.procedure;
    sent->replyTo = MessageQueue::ForThisThread();
    sent->fromOtherProcess = fromOtherProcess;
    window.queue->Send(sent);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout) deadline = std::chrono::steady_clock::now() + *timeout;
    if (!sent->replyTo->AwaitReply(*sent, deadline)) return ERROR_TIMEOUT;
    *result = sent->result;
    return 0;
  }
  RemoteWindow remote;
  if (const DWORD error = LookUpRemoteWindow(hwnd, &remote); error != ERROR_SUCCESS) return error;
  return ce::detail::SendToRemoteWindow(remote, message, wParam, lParam, timeout, result);
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ce::MutexLock lock(g_mutex);
  if (!g_classes.emplace(ClassKey(windowClass->lpszClassName), *windowClass).second) {
    SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
    return 0;
  }
  return g_nextAtom++;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  if (className == nullptr) return FALSE;
  ce::MutexLock lock(g_mutex);
  return g_classes.erase(ClassKey(className)) == 1 ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  if (className == nullptr) return nullptr;
  WNDPROC procedure;
  {
    ce::MutexLock lock(g_mutex);
    const auto it = g_classes.find(ClassKey(className));
    if (it == g_classes.end()) {
      SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
      return nullptr;
    }
    procedure = it->second.lpfnWndProc;
  }
  const bool topLevel = parent == nullptr || (style & WS_CHILD) == 0;
  DWORD handleError = ERROR_SUCCESS;
  const HWND hwnd = TakeHandle(&handleError);
  if (hwnd == nullptr) {
    SetLastError(handleError);
    return nullptr;
  }
  ce::detail::WindowId ownerId;
  if (topLevel && parent != nullptr) {
    const ce::detail::ListedWindow owner = ce::detail::FindListedWindow(HandleValue(parent));
    if (owner.entry) ownerId = owner.entry->window;
  }
  // A new top-level window goes on top of the device's z-order.
  const uint32_t orderSlot = topLevel ? ce::detail::ClaimOrderSlot(OrderKeyOf(hwnd)) : ce::detail::kNoOrderSlot;
  {
    ce::MutexLock lock(g_mutex);
    g_windows.emplace(hwnd,
                      Window{procedure,
                             MessageQueue::ForThisThread(),
                             std::this_thread::get_id(),
                             static_cast<DWORD>(gettid()),
                             RECT{x, y, x + width, y + height},
                             className,
                             windowName == nullptr ? std::u16string() : std::u16string(windowName),
                             std::u16string(ce::ModuleFileName()),
                             topLevel,
                             parent,
                             ownerId,
                             orderSlot,
                             (style & WS_VISIBLE) != 0 ? ShowState::kShown : ShowState::kHidden,
                             true});
  }
  // The socket comes before the record, so that a record is found without
  // it only for a process whose listener could not start: a reader that
  // judges this process by its socket (private_folder_writers.h) keeps it.
  const DWORD listenError = topLevel ? PublishListener() : ERROR_SUCCESS;
  // A window that no thread of this process could serve would never answer
  // another program: without a thread, or the memory for one, to listen it
  // is not made, as a window without a handle is not.
  if (listenError == ERROR_MAX_THRDS_REACHED || listenError == ERROR_NOT_ENOUGH_MEMORY) {
    {
      ce::MutexLock lock(g_mutex);
      g_windows.erase(hwnd);
    }
    ce::detail::ReleaseOrderSlot(orderSlot, OrderKeyOf(hwnd));
    SetLastError(listenError);
    return nullptr;
  }
  PublishRecord();
  CREATESTRUCTW create{
      param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName, className, exStyle};
  const MSG createMessage{hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create), GetTickCount(), {0, 0}};
  if (ce::detail::CallWindowProcedure(procedure, createMessage, false) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  Window window;
  if (!LookUpWindow(hwnd, &window) || window.owner != std::this_thread::get_id()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ce::detail::CallWindowProcedure(window.procedure, MSG{hwnd, WM_DESTROY, 0, 0, GetTickCount(), {0, 0}}, false);
  ce::detail::ClearForegroundRecord(hwnd);
  if (GetCapture() == hwnd) ReleaseCapture();
  window.queue->Forget(hwnd);
  {
    ce::MutexLock lock(g_mutex);
    g_windows.erase(hwnd);
  }
  PublishRecord();
  // Once no record names the window, its place may go to another.
  ce::detail::ReleaseOrderSlot(window.orderSlot, OrderKeyOf(hwnd));
  return TRUE;
}

DWORD GetWindowRecordError() {
  const DWORD record = g_recordError.load();
  return record != ERROR_SUCCESS ? record : g_listenError.load();
}

BOOL IsWindow(HWND hwnd) {
  if (ce::detail::IsLocalWindow(hwnd)) return TRUE;
  RemoteWindow remote;
  const DWORD error = LookUpRemoteWindow(hwnd, &remote);
  if (error == ERROR_SUCCESS) return TRUE;
  if (error != ERROR_INVALID_HANDLE) SetLastError(error);
  return FALSE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  const ce::detail::ListedWindow found =
      ce::detail::FindTopLevelWindow(OptionalText(className), OptionalText(windowName));
  if (!found.entry) {
    // No window found says ERROR_SUCCESS, so that a caller tells it from a
    // look-up that could not read the device's windows.
    SetLastError(found.error);
    return nullptr;
  }
  return ce::detail::HandleOfWindow(found.entry->window);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window window;
  if (rect == nullptr || !LookUpWindow(hwnd, &window)) return FALSE;
  *rect = window.rect;
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<MessageQueue> queue;
  if (hwnd == nullptr) {
    queue = MessageQueue::ForThisThread();
  } else {
    Window window;
    RemoteWindow remote;
    if (LookUpWindow(hwnd, &window)) {
      queue = window.queue;
    } else {
      DWORD error = LookUpRemoteWindow(hwnd, &remote);
      if (error == ERROR_SUCCESS) error = ce::detail::PostToRemoteWindow(remote, message, wParam, lParam);
      if (error != 0) SetLastError(error);
      return error == 0 ? TRUE : FALSE;
    }
  }
  queue->Post(MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}});
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  const DWORD error = Send(hwnd, message, wParam, lParam, std::nullopt, false, &result);
  if (error != 0) SetLastError(error);
  return result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            DWORD_PTR* result) {
  LRESULT answer = 0;
  const DWORD error = Send(hwnd, message, wParam, lParam, std::chrono::milliseconds(timeout), false, &answer);
  if (error != 0) {
    SetLastError(error);
    return FALSE;
  }
  if (result != nullptr) *result = static_cast<DWORD_PTR>(answer);
  return TRUE;
}

void PostQuitMessage(int exitCode) { MessageQueue::ForThisThread()->Quit(exitCode); }

BOOL GetMessageW(MSG* message, HWND hwnd, UINT first, UINT last) {
  if (message == nullptr || (hwnd != nullptr && !IsWindow(hwnd))) return -1;
  const std::shared_ptr<MessageQueue> queue = MessageQueue::ForThisThread();
  if (!queue->Get(message, hwnd, first, last, false, true)) {
    ce::detail::RunIdleHook();
    queue->Get(message, hwnd, first, last, true, true);
  }
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* message, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (message == nullptr) return FALSE;
  return MessageQueue::ForThisThread()->Get(message, hwnd, first, last, false, (remove & PM_REMOVE) != 0) ? TRUE
                                                                                                          : FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
  if (message == nullptr) return 0;
  const bool fromOtherProcess = ce::detail::TakenFromOtherProcess(*message);
  // Another process's WM_TIMER names no timer procedure of this one: its
  // lParam is a number there, and the window procedure gets it as it is.
  if (message->message == WM_TIMER && message->lParam != 0 && !fromOtherProcess) {
    reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
    return 0;
  }
  Window window;
  if (message->hwnd == nullptr || !LookUpWindow(message->hwnd, &window)) return 0;
  return ce::detail::CallWindowProcedure(window.procedure, *message, fromOtherProcess);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(hwnd);
  if (message == WM_PAINT) ce::detail::ChangeWindow(hwnd, [](Window& window) { window.invalid = false; });
  return 0;
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapse, TIMERPROC procedure) {
  if (hwnd == nullptr) return MessageQueue::ForThisThread()->SetTimer(nullptr, id, elapse, procedure);
  Window window;
  if (!LookUpWindow(hwnd, &window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  window.queue->SetTimer(hwnd, id, elapse, procedure);
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, uintptr_t id) {
  std::shared_ptr<MessageQueue> queue = MessageQueue::ForThisThread();
  if (hwnd != nullptr) {
    Window window;
    if (!LookUpWindow(hwnd, &window)) return FALSE;
    queue = window.queue;
  }
  return queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

namespace ce::detail {

bool LookUpWindow(HWND hwnd, LocalWindow* window) {
  ce::MutexLock lock(g_mutex);
  const auto it = g_windows.find(hwnd);
  if (it == g_windows.end()) return false;
  *window = it->second;
  return true;
}

bool ChangeWindow(HWND hwnd, const std::function<void(LocalWindow&)>& change) {
  ce::MutexLock lock(g_mutex);
  const auto it = g_windows.find(hwnd);
  if (it == g_windows.end()) return false;
  change(it->second);
  return true;
}

HWND WindowToPaint(HWND filter) {
  const std::thread::id self = std::this_thread::get_id();
  ce::MutexLock lock(g_mutex);
  // The oldest first: the map's order is no order.
  HWND found = nullptr;
  for (const auto& [hwnd, window] : g_windows) {
    if (window.owner != self || !window.invalid || window.show != ShowState::kShown ||
        (filter != nullptr && hwnd != filter)) {
      continue;
    }
    if (found == nullptr || reinterpret_cast<uintptr_t>(hwnd) < reinterpret_cast<uintptr_t>(found)) found = hwnd;
  }
  return found;
}

std::vector<WindowRecord> OwnWindowRecords() {
  std::vector<WindowRecord> records;
  ce::MutexLock lock(g_mutex);
  for (const auto& [hwnd, window] : g_windows) {
    if (!window.topLevel && g_windows.count(window.parent) == 0) continue;
    records.push_back(WindowRecord{HandleValue(hwnd),
                                   window.ownerThread,
                                   window.topLevel ? 0 : HandleValue(window.parent),
                                   window.ownerId,
                                   window.orderSlot,
                                   window.className,
                                   window.title,
                                   window.module});
  }
  return records;
}

DWORD LookUpRemoteWindow(HWND hwnd, RemoteWindow* window) {
  const ListedWindow listed = FindListedWindow(HandleValue(hwnd));
  if (listed.error != ERROR_SUCCESS) return listed.error;
  // Handles are device-wide, pids only namespace-wide: a program of another
  // pid namespace may have this process's pid.
  if (!listed.entry || IsLocalWindow(hwnd)) return ERROR_INVALID_HANDLE;
  const WindowListEntry& entry = *listed.entry;
  *window = RemoteWindow{WindowSocketPath(entry.writer), entry.window.handle};
  return ERROR_SUCCESS;
}

HWND HandleOfWindow(const WindowId& window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window.handle)); }

bool IsLocalWindow(HWND hwnd) {
  ce::MutexLock lock(g_mutex);
  return g_windows.count(hwnd) == 1;
}

DWORD LocalWindowThread(HWND hwnd) {
  ce::MutexLock lock(g_mutex);
  const auto it = g_windows.find(hwnd);
  return it == g_windows.end() ? 0 : it->second.ownerThread;
}

DWORD PostToLocalWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& answer) {
  Window window;
  if (!LookUpWindow(hwnd, &window)) return ERROR_INVALID_HANDLE;
  window.queue->PostFromOtherProcess(MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}}, answer);
  return 0;
}

DWORD SendToLocalWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!IsLocalWindow(hwnd)) return ERROR_INVALID_HANDLE;
  return Send(hwnd, message, wParam, lParam, std::nullopt, true, result);
}

}  // namespace ce::detail
