// The phone's XML files are UTF-16 little-endian with a byte order mark. The
// parser reads UTF-8 (its wide mode misreads every character above 255), so
// a file's bytes are checked and converted before parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zentrix {

// The text after the byte order mark as NUL-terminated UTF-8, ready to be
// parsed in place; nullopt when the first code unit is not 0xFEFF or 0xFFFE.
// An odd final byte is ignored. A mark read as 0xFFFE (a big-endian file) is
// accepted and the units are taken as they were read, so that such a file
// fails in the parser, as it does on the phone. Lone surrogates become U+FFFD.
std::optional<std::vector<char>> XmlFileText(std::span<const uint8_t> fileBytes);

}  // namespace zentrix
