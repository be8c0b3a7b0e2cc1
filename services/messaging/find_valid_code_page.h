// The code-page check of a body whose code page is not known for sure.
#pragma once

#include <cstdint>

#include "platform/ce/types.h"

namespace Velora::database {

// True when the bytes read strictly in `codePage`; else the first of the
// ANSI code page, UTF-8, UTF-7 and the OEM code page (the given one skipped)
// that reads them strictly becomes `codePage`, and `wideLength` its count of
// UTF-16 units. False, with both untouched, when none does or there are no
// bytes.
bool FindValidCodePage(const char* bytes, uint32_t length, UINT& codePage, int& wideLength);

}  // namespace Velora::database
