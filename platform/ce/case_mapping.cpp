/*
 * Maps single UTF-16 units through ICU beyond ASCII and orders texts caselessly, unit by unit.
 */
#include "platform/ce/case_mapping.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace ce {
namespace {

int LongerSide(char16_t next) {
  const char16_t lowered = FoldedUnit(next);
  // A 0 unit folds to 0, so 256 keeps a longer text that ends in a NUL positive.
  return lowered == 0 ? 256 : lowered;
}

}  // namespace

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

int CompareCaseless(std::u16string_view left, std::u16string_view right) {
  const size_t shorter = std::min(left.size(), right.size());
  for (size_t i = 0; i < shorter; ++i) {
    const char16_t a = left[i];
    const char16_t b = right[i];
    if (a == b) continue;
    // Units that are equal only after folding, like A and a, compare equal and the scan goes on.
    const int difference = int{FoldedUnit(a)} - int{FoldedUnit(b)};
    if (difference != 0) return difference;
  }
  // 'abc' against 'ab' answers 99, the folded 'c'; 'Ab' against 'aB' answers 0.
  if (left.size() > shorter) return LongerSide(left[shorter]);
  if (right.size() > shorter) return -LongerSide(right[shorter]);
  return 0;
}

}  // namespace ce
