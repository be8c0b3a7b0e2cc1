// The main window's procedure: where the platform meets the application. The
// shell-related messages (menu bar, activation, soft-key commands) are
// filtered first; the rest turns keys and pen input into engine input, runs
// dispatcher callbacks and command lines, brings the program forward on the
// Home key and refuses any WM_CLOSE that does not carry the close pair.
#pragma once

#include "platform/ce/types.h"

namespace Velora {

// True when the message was handled and the procedure answers 0 at once.
bool PreFilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Connected to the application's visibility event: a window that comes back
// renders a frame.
void OnVisibilityChangedHandler();

}  // namespace Velora
