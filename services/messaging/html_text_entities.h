// The character references of text that HTML was turned into.
#pragma once

#include <string>

namespace Velora::database {

// Every entity of the table, one after the other in table order, each over
// the whole text: "&amp;lt;" ends as "<".
void ReplaceHtmlEntities(std::u16string& text);

// Decimal references ("&#65;"), at most 250 of them; hexadecimal ones stay.
// A number that is no Unicode scalar value (0, a surrogate, beyond U+10FFFF)
// gives U+FFFD, so that mail text cannot put a NUL or a lone surrogate into
// the shown text.
void ReplaceDecimalReferences(std::u16string& text);

}  // namespace Velora::database
