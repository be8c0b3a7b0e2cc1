#include "foundation/tagbstring.h"
#include "foundation/tagbstring_internal.h"

#include <algorithm>
#include <cstdint>

#include "foundation/case_mapping.h"

namespace Bstrlib {
namespace {

// What SettledForward answers when the search has to run. A plain int: an
// optional returned through memory costs more than a short search.
constexpr int kUnsettled = INT32_MIN;

// The boundary rules of the forward searches; an answer when they settle the
// search, else kUnsettled.
inline int SettledForward(const tagbstring* record, int32_t pos, const tagbstring* needle) {
  if (!Readable(record) || !Readable(needle)) return BSTR_ERR;
  if (pos == record->size) return needle->size == 0 ? pos : BSTR_ERR;
  if (pos < 0 || pos > record->size) return BSTR_ERR;
  if (needle->size == 0) return pos;
  if (pos > record->size - needle->size) return BSTR_ERR;
  if (needle->text == record->text && pos == 0) return 0;
  return kUnsettled;
}

// Needles are mostly a few units long: a plain loop beats a call to memcmp.
inline bool SameUnits(const char16_t* a, const char16_t* b, int32_t count) {
  if (count >= 16) return std::equal(a, a + count, b);
  for (int32_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

bool SameIgnoringCase(char16_t a, char16_t b) { return a == b || zentrix::ToLowerUnit(a) == zentrix::ToLowerUnit(b); }

}  // namespace

int tbfind(const tagbstring* record, int32_t pos, const tagbstring* needle) {
  if (const int settled = SettledForward(record, pos, needle); settled != kUnsettled) return settled;
  const char16_t* text = record->text;
  const char16_t first = needle->text[0];
  const int32_t length = needle->size;
  if (length == 1) {
    const char16_t* end = text + record->size;
    const char16_t* found = std::find(text + pos, end, first);
    return found == end ? BSTR_ERR : static_cast<int>(found - text);
  }

  const int32_t lastStart = record->size - length;
  for (int32_t i = pos; i <= lastStart;) {
    if (text[i] != first) {
      // Two positions a step; the second one is inside the text because the
      // needle is at least two units long.
      if (text[i + 1] != first) {
        i += 2;
        continue;
      }
      if (++i > lastStart) break;
    }
    if (SameUnits(needle->text + 1, text + i + 1, length - 1)) return i;
    ++i;
  }
  return BSTR_ERR;
}

int tbfindreverse(const tagbstring* record, int32_t pos, const tagbstring* needle) {
  if (!Readable(record) || !Readable(needle)) return BSTR_ERR;
  if (pos < 0 || pos > record->size) return BSTR_ERR;
  if (needle->size == 0) return pos;
  if (record->size < needle->size) return BSTR_ERR;
  const char16_t* text = record->text;
  for (int32_t i = std::min(pos, record->size - needle->size); i >= 0; --i) {
    if (SameUnits(needle->text, text + i, needle->size)) return i;
  }
  return BSTR_ERR;
}

int tbfindcaseless(const tagbstring* record, int32_t pos, const tagbstring* needle) {
  if (const int settled = SettledForward(record, pos, needle); settled != kUnsettled) return settled;
  const char16_t* text = record->text;
  const int32_t lastStart = record->size - needle->size;
  for (int32_t i = pos; i <= lastStart; ++i) {
    if (std::equal(needle->text, needle->text + needle->size, text + i, SameIgnoringCase)) return i;
  }
  return BSTR_ERR;
}

}  // namespace Bstrlib
