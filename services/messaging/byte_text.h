// Message text as the 8-bit bytes it arrives in. Lower-casing folds ASCII
// letters only: the locale's tolower would fold bytes of other character
// sets too, and header and charset names are ASCII by definition.
#pragma once

#include <string>
#include <string_view>

namespace Velora::database {

constexpr char AsciiLower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

inline void AsciiLowerInPlace(std::string& text) {
  for (char& byte : text) byte = AsciiLower(byte);
}

// Each byte as the code unit of the same number, as the phone widens 8-bit text.
inline std::u16string WidenBytes(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return text;
}

}  // namespace Velora::database
