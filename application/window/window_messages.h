// The private messages of the shell's main window, and the constants that
// companion programs share with it. Programs that drive the shell from
// outside (the device tool, test peers) include this header and nothing else
// of the application.
#pragma once

#include <cstdint>

namespace Velora::WindowMessages {

// The window class, which is also the value name of the Home-key registration.
inline constexpr char16_t kClassName[] = u"Velora";

// The name the shell registers under for its application notifications.
inline constexpr char16_t kAppNotifyRegistration[] = u":ZeqVELORA";

inline constexpr uint32_t kCompactMemory = 1023;
inline constexpr uint32_t kDispatcherWakeUp = 1026;
inline constexpr uint32_t kStartupSimCheck = 1444;
// wParam bit 0: one frame even while hidden; bit 1: the whole burst.
inline constexpr uint32_t kRenderRequest = 1933;
inline constexpr uint32_t kRenderForceOneFrame = 0x1;
inline constexpr uint32_t kRenderForceBurst = 0x2;
inline constexpr uint32_t kTestCommandLineChanged = 102036;
inline constexpr uint32_t kHomeKey = 102037;
inline constexpr uint32_t kBringToFront = 102038;

// Posted to the task bar's window ("HHTaskBar") to have it draw itself
// again over or under the shell.
inline constexpr char16_t kTaskBarClass[] = u"HHTaskBar";
inline constexpr uint32_t kTaskBarRefresh = 1155;

// The data word of a command line carried by WM_COPYDATA.
inline constexpr uintptr_t kCommandLineDataWord = 1;

// A WM_CLOSE is honoured only with these in wParam and lParam.
inline constexpr uintptr_t kClosePairWParam = 0x56454C4F;  // "VELO"
inline constexpr intptr_t kClosePairLParam = 0x52414558;   // "RAEX"

// The ping reply is lParam exclusive-or this.
inline constexpr intptr_t kPingConstant = 0x5A455121;

// The soft keys' commands on the menu bar.
inline constexpr uint32_t kLeftSoftkeyCommand = 40000;
inline constexpr uint32_t kRightSoftkeyCommand = 40001;

}  // namespace Velora::WindowMessages
