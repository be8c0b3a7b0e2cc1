/*
 * Finds a needle in a record's text and answers the index where the match starts, or BSTR_ERR. The
 * forward search goes through FindForward, the reverse search scans back from pos, and the
 * caseless search scans forward, counting units as equal when FoldedUnit maps them alike.
 */
#include "foundation/strings/tagbstring.h"
#include "foundation/strings/tagbstring_internal.h"

#include <algorithm>
#include <cstdint>

namespace Bstrlib {
namespace {

bool SameIgnoringCase(char16_t a, char16_t b) { return a == b || FoldedUnit(a) == FoldedUnit(b); }

}  // namespace

int tbfind(const tagbstring* record, int32_t pos, const tagbstring* needle) { return FindForward(record, pos, needle); }

int tbfindreverse(const tagbstring* record, int32_t pos, const tagbstring* needle) {
  if (!Readable(record) || !Readable(needle)) return BSTR_ERR;
  if (pos < 0 || pos > record->size) return BSTR_ERR;
  if (needle->size == 0) return pos;
  if (record->size < needle->size) return BSTR_ERR;
  const char16_t* text = record->text;
  // The scan starts no later than the last index where the needle still fits. With size 10, needle
  // 4 and pos 9, index 6 is tried first.
  for (int32_t i = std::min(pos, record->size - needle->size); i >= 0; --i) {
    if (SameUnits(needle->text, text + i, needle->size)) return i;
  }
  return BSTR_ERR;
}

int tbfindcaseless(const tagbstring* record, int32_t pos, const tagbstring* needle) {
  // Boundary cases, such as an empty needle or a pos past the last fitting start, are answered
  // here; only kUnsettled leads to the scan.
  if (const int settled = SettledForward(record, pos, needle); settled != kUnsettled) return settled;
  const char16_t* text = record->text;
  const int32_t lastStart = record->size - needle->size;
  for (int32_t i = pos; i <= lastStart; ++i) {
    if (std::equal(needle->text, needle->text + needle->size, text + i, SameIgnoringCase)) return i;
  }
  return BSTR_ERR;
}

}  // namespace Bstrlib
