// The phone's special folders, by the shell's folder numbers.
#pragma once

#include <string>

#include "platform/ce/types.h"

constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_STARTMENU = 11;

// The folder's CE path without a trailing "\"; FALSE with
// ERROR_FILE_NOT_FOUND for a number the device does not know or a folder
// that is not on the device (an installer makes it, `create` does not).
BOOL SHGetSpecialFolderPath(HWND owner, std::u16string& path, int folder, BOOL create);
