// The main window's procedure: where the platform meets the application. The
// shell-related messages (menu bar, activation, settings changes, soft-key
// commands) are filtered first; the rest turns keys, pen input, the wheel and
// the hardware buttons into engine input and navigator events, runs
// dispatcher callbacks and command lines, closes the windows above the shell
// and navigates home on the Home key, and refuses any WM_CLOSE that does not
// carry the close pair.
#pragma once

#include "platform/ce/types.h"

namespace Velora {

// True when the message was handled and the procedure answers 0 at once.
bool PreFilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The one-shot timer started on each activation: brings the window forward
// again once the platform's own activation work is done.
void ActivationTimerProc(HWND window, UINT message, uintptr_t id, DWORD tickCount);

// Connected to the application's visibility event: a window that comes back
// brings the Today window forward when it was given a key meanwhile, and
// renders a frame.
void OnVisibilityChangedHandler();
// Forgets the last test command line run: the program's exit handler.
void ReleaseLastTestCommandLine();

}  // namespace Velora
