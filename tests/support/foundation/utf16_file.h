// The phone's text files as bytes: UTF-16 little-endian after a byte order
// mark. Header-only, so that fuzz targets use it without GoogleTest.
#pragma once

#include <string>
#include <string_view>

#include "platform/ce/text.h"

namespace velora::testing {

// The text, given as UTF-8, as the bytes of a file holding it.
inline std::string Utf16File(std::string_view utf8) {
  std::string bytes("\xFF\xFE", 2);
  for (const char16_t unit : ce::Utf8ToUtf16(utf8)) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

}  // namespace velora::testing
