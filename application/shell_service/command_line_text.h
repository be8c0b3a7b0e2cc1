// Texts that callers hand over for a command line. A quoted text must stay
// one word whatever it holds, so that no caller can end it and add options.
#pragma once

#include <string>
#include <string_view>

namespace Velora::Services {

// The text between double quotation marks, written so that the command-line
// splitting rules give it back as one word: an embedded quotation mark gets a
// backslash, and the backslashes before it (or before the closing mark) are
// doubled. A text with neither comes out as it went in, quoted.
std::u16string QuotedWord(std::u16string_view text);

}  // namespace Velora::Services
