// The walks the main window takes over the windows of other programs that
// stand above it: closing them on the close pair and on the Home key, and the
// check that keeps the phone's dialer in front during the first minutes after
// start-up.
#pragma once

#include "platform/ce/types.h"

namespace Velora {

// True when the dialer was found in front (and brought there).
bool IsDialerInFront();
// Asks every window above the main window to close and re-posts the close
// pair; false when nothing stands above it, so the window may go.
bool CloseWindowsAbove(HWND window);
// One step of the Home key's sequence (message 102037).
void HomeStep(HWND window);
// The main window and its owned windows to the front.
void BringShellToFront(HWND window);
// Forgets the dialer check's first call, so that it starts counting again.
void ResetDialerCheck();

}  // namespace Velora
