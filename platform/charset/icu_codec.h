// Text of a code page to UTF-16 and back, through ICU's converters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace charset {

// Strict decoding answers nullopt at the first byte sequence that does not
// convert; otherwise such bytes become the replacement character. nullopt
// too when the converter cannot be opened.
std::optional<std::u16string> DecodeBytes(const char* converterName, std::string_view bytes, bool strict);
// Characters the code page lacks become its substitution character.
std::optional<std::string> EncodeText(const char* converterName, std::u16string_view text);

}  // namespace charset
