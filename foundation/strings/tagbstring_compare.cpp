/*
 * Orders two text records. tbcompare walks code unit values and stops at the first zero unit, as
 * terminated texts do. tbcomparecaseless hands both texts, with their sizes, to the platform case
 * mapping. Both answer kCompareError when either record is unreadable.
 */
#include "foundation/strings/tagbstring.h"
#include "foundation/strings/tagbstring_internal.h"

#include <algorithm>
#include <cstdint>

#include "platform/ce/case_mapping.h"

namespace Bstrlib {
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
  // The shared part matched, so the longer text orders after: sizes 3 and 5 give -1, not the
  // difference in size.
  if (left->size > shorter) return 1;
  if (right->size > shorter) return -1;
  return 0;
}

int tbcomparecaseless(const tagbstring* left, const tagbstring* right) {
  if (!Readable(left) || !Readable(right)) return kCompareError;
  return ce::CompareCaseless({left->text, static_cast<size_t>(left->size)},
                             {right->text, static_cast<size_t>(right->size)});
}

}  // namespace Bstrlib
