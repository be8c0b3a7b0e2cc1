// The display's system colours. They are device settings: HKEY_LOCAL_MACHINE
// "Software\Velora\Device\SysColors", one REG_DWORD a colour named by its
// index in decimal ("5" is the window colour), each 0x00BBGGRR as the
// platform hands colours out. An absent or unreadable one is white.
#pragma once

#include "platform/ce/types.h"

inline constexpr char16_t kSysColorKey[] = u"Software\\Velora\\Device\\SysColors";

constexpr int COLOR_WINDOW = 5;

DWORD GetSysColor(int index);
