// Tests compare the system's UTF-16 texts as UTF-8, which GoogleTest prints
// readably.
#pragma once

#include <string>

#include "foundation/strings/bstring.h"
#include "platform/ce/text.h"

namespace velora::testing {

inline std::string Utf8(const Velora::string& text) { return ce::Utf16ToUtf8(text.view()); }

}  // namespace velora::testing
