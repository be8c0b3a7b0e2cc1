// Lower-casing of 8-bit message text: ASCII letters only. The locale's
// tolower would fold bytes of other character sets too, and a charset name or
// header name is ASCII by definition.
#pragma once

#include <string>

namespace Velora::database {

constexpr char AsciiLower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

inline void AsciiLowerInPlace(std::string& text) {
  for (char& byte : text) byte = AsciiLower(byte);
}

}  // namespace Velora::database
