// Keys of the main window: Enter, Space, the arrows, characters and hot keys
// go to the engine's key entry; what the engine does not take of the letters,
// digits, space, '#' and '*' goes on to the phone's Today window.
#pragma once

#include "platform/ce/types.h"

namespace Velora {

// WM_KEYDOWN, WM_KEYUP and WM_CHAR; answers whether the message was handled.
bool RouteKey(HWND window, UINT message, WPARAM code, LPARAM lParam);
// WM_HOTKEY: the key code in the high word of lParam, bit 12 for a release.
void RouteHotKey(LPARAM lParam);
// Posts the Today window the character of a key the shell did not take.
void ForwardKeyToToday(UINT message, WPARAM code, LPARAM lParam);
// The Today window comes forward once when the shell shows again after it
// was given a key.
void BringTodayForwardIfKeyed();

}  // namespace Velora
