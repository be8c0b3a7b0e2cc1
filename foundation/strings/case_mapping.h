// Case mapping of UTF-16 code units, the same whatever locale the process
// runs in: Ä and ä are equal without regard to case. A code unit that is half
// of a surrogate pair maps to itself.
#pragma once

namespace zentrix {

char16_t ToLowerUnit(char16_t unit);
char16_t ToUpperUnit(char16_t unit);

}  // namespace zentrix
