// Where the phone keeps its Start Menu and the programs' shortcuts in it,
// asked for by the numbers the shell gives those folders.
#pragma once

#include <string>

#include "platform/ce/types.h"

constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_STARTMENU = 11;

// The folder's phone path without a trailing "\". FALSE with
// ERROR_FILE_NOT_FOUND for a number this phone has no folder for, or for a
// folder that is not there yet: the installer makes the Start Menu's folders,
// so `create` makes none.
BOOL SHGetSpecialFolderPath(HWND owner, std::u16string& path, int folder, BOOL create);
