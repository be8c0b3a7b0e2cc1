// The program's own file name, in the CE form the phone reports (scripts and
// settings derive their folders from it, so it never shows the host path).
#pragma once

#include <string_view>

#include "platform/ce/types.h"

namespace ce {

std::u16string_view ModuleFileName();
// A companion program that stands in for another of the phone's programs
// takes that program's name (say "\\Windows\\services.exe"); the windows
// it makes afterwards report it as their process's module.
void SetModuleFileName(std::u16string_view name);

}  // namespace ce

// Module null names the program itself; any other module fails with
// ERROR_INVALID_HANDLE. Answers the length copied without the terminator; when
// the buffer is too small, the name is cut to size - 1 units and terminated,
// and the answer is size with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size);
