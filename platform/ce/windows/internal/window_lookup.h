// This process's own windows, as the listener for other processes reaches
// them; remote handles never pass through here, so a request cannot bounce
// on to a third process.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ce/windows/windows.h"

namespace ce::detail {

bool IsLocalWindow(HWND window);
// The owner's thread number; 0 when the handle is no window of this process.
DWORD LocalWindowThread(HWND window);
// Makes the window the device's foreground window (SetForegroundWindow, once
// the window is known not to be another process's), or tells it that it lost
// the foreground to another process's window; 0 or an error code.
DWORD ActivateLocalWindow(HWND window, bool active);
// The next two deliver another process's message: its procedure is told so
// (message_origin.h).
// Queues the message for the owner thread and runs `answer` before that
// thread can take it; ERROR_INVALID_HANDLE (and no answer run) when the handle
// is no window of this process.
DWORD PostToLocalWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& answer);
// Delivers to the owner thread and waits for its answer; 0 or an error code.
DWORD SendToLocalWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace ce::detail
