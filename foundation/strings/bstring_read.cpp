// Reading a string: length, characters, comparisons and searches. None of
// these allocates, also on a null handle.
#include <cstring>

#include "foundation/strings/bstring.h"
#include "foundation/strings/bstring_internal.h"
#include "platform/ce/text.h"

namespace Bstrlib {

int32_t BString::length() const { return header_ == nullptr ? 0 : header_->record.size; }

// Never null: a record without text answers the empty text.
const char16_t* BString::c_str() const {
  const tagbstring* record = Record();
  return record->text == nullptr ? kEmptyRecord.text : record->text;
}

BString::CharRef BString::character(int32_t index) const {
  // An out-of-range index only reports; the reference is still made with it.
  if (index < 0 || header_ == nullptr || index >= length()) Report(u"BString::character index out of bounds\n");
  return CharRef(index, *this);
}

char16_t BString::At(int32_t index) const {
  const tagbstring* record = Record();
  // An index out of range, or any index on a null handle, reads as 0.
  return (index >= 0 && index < record->size && record->text != nullptr) ? record->text[index] : 0;
}

// An unusable operand reports and answers false. A shared buffer, or two empty strings, are equal
// without comparing units.
bool BString::operator==(const BString& other) const {
  const tagbstring* left = Record();
  const tagbstring* right = other.Record();
  if (!Usable(left) || !Usable(right)) {
    Report(u"BString::Failure in compare (==)\n");
    return false;
  }
  if (left->size != right->size) return false;
  if (left->text == right->text || left->size == 0) return true;
  return std::memcmp(left->text, right->text, static_cast<size_t>(left->size) * sizeof(char16_t)) == 0;
}

bool BString::operator==(const char16_t* text) const {
  if (text == nullptr) {
    Report(u"BString::Failure in compare (== NULL)\n");
    Report(u"BString::Failure in compare (==)\n");
    return false;
  }
  const tagbstring* record = Record();
  if (!Usable(record)) {
    Report(u"BString::Failure in compare (==)\n");
    return false;
  }
  // Against the string "ab", the text "abc" matches both units, then text[2] is 'c', not 0, so the
  // answer is false. The text "a" has text[1] equal to 0, which differs from 'b', so again false.
  for (int32_t i = 0; i < record->size; ++i) {
    // The text must not end before the string does.
    if (text[i] != record->text[i] || text[i] == 0) return false;
  }
  return text[record->size] == 0;
}

bool BString::operator<(const BString& other) const {
  const int result = tbcompare(Record(), other.Record());
  if (result == kCompareError) Report(u"BString::Failure in compare (<)\n");
  return result < 0;
}

bool BString::operator<=(const BString& other) const {
  const int result = tbcompare(Record(), other.Record());
  if (result == kCompareError) Report(u"BString::Failure in compare (<=)\n");
  return result <= 0;
}

// Answers -1 for an unusable operand, 0 for unequal and 1 for equal. Units are folded only when
// they differ as they stand.
int BString::caselessEqual(const BString& other) const {
  const tagbstring* left = Record();
  const tagbstring* right = other.Record();
  if (!Usable(left) || !Usable(right)) {
    Report(u"BString::BString::caselessEqual Unable to compare\n");
    return -1;
  }
  if (left->size != right->size) return 0;
  for (int32_t i = 0; i < left->size; ++i) {
    const char16_t a = left->text[i], b = right->text[i];
    if (a != b && FoldedUnit(a) != FoldedUnit(b)) return 0;
  }
  return 1;
}

int BString::caselessCmp(const BString& other) const {
  // Passes -32768 through to the caller after reporting.
  const int result = tbcomparecaseless(Record(), other.Record());
  if (result == kCompareError) Report(u"BString::BString::caselessCmp Unable to compare\n");
  return result;
}

int BString::find(char16_t unit, int32_t pos) const {
  const tagbstring* record = Record();
  // A pos at or past the size finds nothing.
  if (pos < 0 || !Usable(record)) return -1;
  for (int32_t i = pos; i < record->size; ++i) {
    if (record->text[i] == unit) return i;
  }
  return -1;
}

int BString::find(const BString& other) const { return tbfind(Record(), 0, other.Record()); }

// An empty needle matches at pos itself, which may equal the length.
int BString::reversefind(const char16_t* text, int32_t pos) const {
  if (text == nullptr || pos < 0 || pos > length()) return -1;
  if (text[0] == 0) return pos;
  const tagbstring needle = View(text);
  return tbfindreverse(Record(), pos, &needle);
}

int BString::findchr(const char16_t* set, int32_t pos) const {
  // Unlike reversefindchr, pos must lie inside the text; an empty set finds nothing.
  if (set == nullptr || set[0] == 0 || pos < 0 || pos >= length()) return -1;
  const tagbstring members = View(set);
  return tbfindinset(Record(), pos, &members);
}

int BString::reversefindchr(const char16_t* set, int32_t pos) const {
  if (set == nullptr || set[0] == 0 || pos < 0 || pos > length()) return -1;
  const tagbstring members = View(set);
  return tbfindinsetreverse(Record(), pos, &members);
}

int BString::caselessfind(const char16_t* text) const {
  if (text == nullptr) return -1;
  // An empty needle matches at 0, even in an empty string.
  if (text[0] == 0) return 0;
  if (length() == 0) return -1;
  const tagbstring needle = View(text);
  return tbfindcaseless(Record(), 0, &needle);
}

}  // namespace Bstrlib
