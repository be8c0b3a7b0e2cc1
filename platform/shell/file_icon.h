// The shell's icon of a file: a picture of the phone's file system. A
// shortcut shows its own picture when it names one, else its target's;
// any other file shows the picture FILE + ".png" beside it, when there is one.
#pragma once

#include <cstdint>

#include "platform/ce/icons/icons.h"
#include "platform/ce/types.h"

constexpr UINT SHGFI_ICON = 0x100;

struct SHFILEINFO {
  HICON hIcon = nullptr;
};

// Non-zero with `info->hIcon` set when `flags` asks for the icon and the file
// has one; 0 otherwise (nothing at the path, no picture, a damaged shortcut).
uintptr_t SHGetFileInfo(LPCWSTR path, DWORD attributes, SHFILEINFO* info, UINT infoSize, UINT flags);
// Icons are device-wide names of pictures: nothing to free.
BOOL DestroyIcon(HICON icon);
