// Case mapping of UTF-16 code units, the same whatever locale the process
// runs in: Ä and ä are equal without regard to case. A code unit that is half
// of a surrogate pair maps to itself. The caseless order here is the one the
// string class and the contact store's index both sort by.
#pragma once

#include <string_view>

namespace ce {

char16_t ToLowerUnit(char16_t unit);
char16_t ToUpperUnit(char16_t unit);

// The unit lower-cased, ASCII without a table look-up.
inline char16_t FoldedUnit(char16_t unit) {
  if (unit >= 0x80) return ToLowerUnit(unit);
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// Negative, 0 or positive as `left` sorts before, with or after `right`
// without regard to case. A text that runs on past the other's end answers
// its next unit lower-cased (256 for a 0 unit), so never equality.
int CompareCaseless(std::u16string_view left, std::u16string_view right);

}  // namespace ce
