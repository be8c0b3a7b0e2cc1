// The code pages this device converts, by number: which ICU converter reads
// each. 0 is the device's ANSI code page, 1 its OEM one.
#pragma once

#include "platform/ce/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

// The device's ANSI code page: HKEY_LOCAL_MACHINE "Software\Velora\Device\Locale",
// REG_DWORD "AnsiCodePage"; 1252 when absent.
UINT GetACP();

namespace charset {

inline constexpr char16_t kAnsiCodePageValue[] = u"AnsiCodePage";

// The ICU name of a code page's converter, 0 and 1 resolved; null for a code
// page the device does not have.
const char* ConverterName(UINT codePage);

}  // namespace charset
