// UTF-8 and UTF-16 at the edges of the simulated device: host file names,
// the terminal, SQLite text. The phone's own text is UTF-16 throughout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ce {

// Malformed input (bad UTF-8, lone surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Strict forms: nullopt when any unit does not convert.
std::optional<std::u16string> TryUtf8ToUtf16(std::string_view utf8);
std::optional<std::string> TryUtf16ToUtf8(std::u16string_view utf16);

// Strict decoding into a caller's buffer of at least utf8.size() units (UTF-16
// never needs more units than UTF-8 has bytes); answers the units written, or
// -1 when any byte does not convert.
int64_t DecodeUtf8Into(std::string_view utf8, char16_t* out);

// The longest length, at most `limit`, at which `utf8` can be cut without
// splitting a character: a cut inside a sequence moves back to its lead byte.
// A continuation byte that no lead byte within reach opens is cut at as given.
size_t Utf8CutLength(std::string_view utf8, size_t limit);

// Length of a NUL-terminated UTF-16 text.
size_t TextLength(const char16_t* text);

// A text that must stay on one line of a journal or an output: a backslash,
// a tab, a carriage return and a line break become \\, \t, \r and \n.
std::u16string EscapedOnOneLine(std::u16string_view text);

// Registry and path names ignore the case of ASCII letters only.
char16_t FoldAscii(char16_t unit);
std::u16string FoldAscii(std::u16string_view text);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace ce
