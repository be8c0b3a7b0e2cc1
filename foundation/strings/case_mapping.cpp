#include "foundation/strings/case_mapping.h"

#include <unicode/uchar.h>

namespace zentrix {

char16_t ToLowerUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit;
  const UChar32 mapped = u_tolower(unit);
  // A mapping out of the basic plane cannot stand in one code unit.
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

char16_t ToUpperUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
  const UChar32 mapped = u_toupper(unit);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

}  // namespace zentrix
