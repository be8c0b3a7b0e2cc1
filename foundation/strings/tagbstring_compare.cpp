#include "foundation/strings/tagbstring.h"
#include "foundation/strings/tagbstring_internal.h"

#include <algorithm>
#include <cstdint>

namespace Bstrlib {
namespace {

// What a longer side answers caseless: its next unit lower-cased, or 256
// when that unit is 0, so that the answer is never mistaken for equality.
int LongerSide(char16_t next) {
  const char16_t lowered = FoldedUnit(next);
  return lowered == 0 ? 256 : lowered;
}

}  // namespace

int tbcompare(const tagbstring* left, const tagbstring* right) {
  if (!Readable(left) || !Readable(right)) return kCompareError;
  if (left->size == right->size && (left->text == right->text || left->size == 0)) return 0;
  const int32_t shorter = std::min(left->size, right->size);
  for (int32_t i = 0; i < shorter; ++i) {
    const char16_t a = left->text[i];
    const char16_t b = right->text[i];
    if (a != b) return int{a} - int{b};
    // The texts are compared as the terminated texts they hold.
    if (a == 0) return 0;
  }
  if (left->size > shorter) return 1;
  if (right->size > shorter) return -1;
  return 0;
}

int tbcomparecaseless(const tagbstring* left, const tagbstring* right) {
  if (!Readable(left) || !Readable(right)) return kCompareError;
  if (left->text == right->text && left->size == right->size) return 0;
  const int32_t shorter = std::min(left->size, right->size);
  for (int32_t i = 0; i < shorter; ++i) {
    const char16_t a = left->text[i];
    const char16_t b = right->text[i];
    if (a == b) continue;
    const int difference = int{FoldedUnit(a)} - int{FoldedUnit(b)};
    if (difference != 0) return difference;
  }
  if (left->size > shorter) return LongerSide(left->text[shorter]);
  if (right->size > shorter) return -LongerSide(right->text[shorter]);
  return 0;
}

}  // namespace Bstrlib
