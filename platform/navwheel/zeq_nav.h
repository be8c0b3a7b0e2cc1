// The maker's navigation-wheel library: a window opened with it receives the
// wheel, slide and hardware-button messages below, in the mode last set for
// that window. Here the library lives in the process; what the finger does on
// the sensor is up to whoever posts the messages (tests, the device tool).
#pragma once

#include "platform/ce/types.h"

// The messages the library posts to an opened window.
constexpr UINT ZEQNAV_WM_WHEEL = 1224;
constexpr UINT ZEQNAV_WM_WHEEL_END = 1225;
constexpr UINT ZEQNAV_WM_SLIDE = 1230;
constexpr UINT ZEQNAV_WM_SLIDE_END = 1231;
constexpr UINT ZEQNAV_WM_BUTTON = 1232;

// Bits of the mode word.
constexpr DWORD ZEQNAV_MODE_WHEEL = 0x04;
constexpr DWORD ZEQNAV_MODE_ENABLED = 0x20;
constexpr DWORD ZEQNAV_MODE_VERTICAL_SLIDE = 0x40;
constexpr DWORD ZEQNAV_MODE_HORIZONTAL_SLIDE = 0x80;

// Registers the window (a live one) for the library's messages; opening it
// again keeps its mode. A freshly opened window has mode 0: nothing reported.
BOOL ZeqNavOpen(HWND window, DWORD flags);
// The window's current mode word; 0 for a window never opened.
DWORD ZeqNavGetMode(HWND window);
// FALSE (ERROR_INVALID_HANDLE) for a window that was not opened.
BOOL ZeqNavSetMode(HWND window, DWORD mode);
