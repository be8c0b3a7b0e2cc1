// Parts of a string; the string itself stays as it is.
#include "foundation/strings/bstring.h"
#include "foundation/strings/bstring_internal.h"

namespace Bstrlib {

BString BString::midstr(int32_t left, int32_t len) const {
  const tagbstring* record = Record();
  // Clamped in 64 bits: left -2 and len 5 over "abcdef" give start 0, count 3, "abc". When no
  // units are left, the result is a null handle.
  int64_t start = left, count = len;
  if (start < 0) {
    count += start;
    start = 0;
  }
  count = std::min<int64_t>(count, int64_t{record->size} - start);
  if (count <= 0 || !Usable(record)) return BString();
  return BString(record->text + start, static_cast<int32_t>(count));
}

BString BString::mid(int32_t left) const { return midstr(left, length() - left); }

bool BString::split(char16_t separator, BString& before, BString& after) const {
  // Copied first, so before or after may be this very string.
  const BString copy(*this);
  const int at = copy.find(separator, 0);
  if (at < 0) return false;
  before = copy.midstr(0, at);
  after = copy.mid(at + 1);
  return true;
}

size_t BString::SplitToList(BStringList& list) const {
  int32_t start = 0;
  for (;;) {
    // Appends without clearing the list; "a&&b" adds "a", "" and "b".
    const int at = find(u'&', start);
    if (at < 0) break;
    list.push_back(midstr(start, at - start));
    start = at + 1;
  }
  list.push_back(mid(start));
  return list.size();
}

}  // namespace Bstrlib
