// The C interface of the operator's quote library (docs/companions.md):
// texts are NUL-terminated UTF-16 that stay the library's.
#pragma once

#include <cstdint>

extern "C" {

// Non-zero when the library is ready to answer; called before each list.
using StockDataInitFunction = int (*)();
// The list of `kind` (0 market, 1 personal) as "NAME,NOW,CHANGE,YESTERDAY|"
// records, or null.
using StockDataGetFunction = const char16_t* (*)(int32_t kind);
}
