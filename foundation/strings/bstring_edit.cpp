// Changing a string in place. Each change first makes the header private, so
// that the copies sharing it keep their text.
#include <algorithm>
#include <limits>

#include "foundation/strings/bstring.h"
#include "foundation/strings/bstring_internal.h"
#include "platform/ce/case_mapping.h"
#include "platform/ce/text.h"

namespace Bstrlib {
namespace {

// Tells whether a text points into this record's buffer, anywhere within its capacity. Such a text
// could be freed or moved while the buffer is rewritten, so callers copy it first.
bool Inside(const tagbstring* record, const char16_t* text) {
  return record->text != nullptr && record->capacity > 0 && text >= record->text &&
         text < record->text + record->capacity;
}

}  // namespace

BString& BString::operator+=(const BString& other) {
  const tagbstring* source = other.Record();
  // A shared header gets its private copy and the appended units in one step. If InsertIntoCopy
  // answers false, the ordinary append below runs instead.
  if (Shared() && Usable(source) && InsertIntoCopy(length(), source->text, source->size)) return *this;
  // Taken after Writable: the other string may be this one.
  tagbstring* target = Writable();
  if (tbappend(target, other.Record()) != BSTR_OK) Report(u"BString::Failure in concatenate\n");
  return *this;
}

BString& BString::operator+=(const char16_t* text) {
  if (text == nullptr) return *this;
  if (Protected()) Report(u"BString::Write protection error\n");
  // The text lies in this string's own buffer, so it is appended from a separate copy that the
  // append cannot disturb.
  if (header_ != nullptr && Inside(&header_->record, text)) return *this += BString(text);
  if (Shared()) {
    const size_t count = ce::TextLength(text);
    // The length is checked against kLongestText before the cast to int32_t. A longer text is left
    // to the ordinary append, which reports its failure.
    if (count <= static_cast<size_t>(kLongestText) && InsertIntoCopy(length(), text, static_cast<int32_t>(count))) {
      return *this;
    }
  }
  if (tbappendtext(Writable(), text) != BSTR_OK) Report(u"BString::Failure in concatenate\n");
  return *this;
}

BString& BString::operator+=(char16_t unit) {
  if (Shared() && InsertIntoCopy(length(), &unit, 1)) return *this;
  tagbstring* target = Writable();
  // The reserve makes room for the new unit and the terminator. A size of 4 reserves 6, putting
  // the unit at 4 and the terminator at 5.
  if (!Usable(target) || tbreserve(target, target->size + 2) != BSTR_OK) {
    Report(u"BString::Failure in concatenate\n");
    return *this;
  }
  target->text[target->size++] = unit;
  target->text[target->size] = 0;
  return *this;
}

BString BString::operator+(const BString& other) const {
  // The copy costs one increment. The shared path of += then builds the result in a single
  // allocation.
  BString result(*this);
  result += other;
  return result;
}

BString BString::operator+(const char16_t* text) const {
  BString result(*this);
  if (text == nullptr) {
    // A null text leaves the copy unchanged and reports the failure.
    Report(u"BString::Failure in + (char *) operator, NULL\n");
    return result;
  }
  result += text;
  return result;
}

BString operator+(const char16_t* text, const BString& string) { return BString(text) + string; }

void BString::insert(int32_t pos, const BString& other, char16_t fill) {
  // A string inserted into itself is copied first: the move would overwrite it.
  if (header_ != nullptr && other.header_ != nullptr && header_->record.text == other.header_->record.text) {
    insert(pos, BString(other.c_str(), other.length()), fill);
    return;
  }
  const tagbstring* source = other.Record();
  if (Shared() && Usable(source) && InsertIntoCopy(pos, source->text, source->size, fill)) return;
  if (tbinsert(Writable(), pos, other.Record(), fill) != BSTR_OK) Report(u"BString::Failure in insert\n");
}

void BString::insertchrs(int32_t pos, int32_t count, char16_t fill) {
  // The sum is taken in 64 bits: with pos at INT32_MAX and count at 1, a 32-bit sum would overflow
  // instead of failing the check.
  if (pos < 0 || count < 0 || int64_t{pos} + count > kLongestText) {
    Report(u"BString::Failure in insertchrs\n");
    return;
  }
  // A null units pointer makes every inserted unit the fill.
  if (Shared() && InsertIntoCopy(pos, nullptr, count, fill)) return;
  tagbstring* target = Writable();
  int result;
  if (pos > target->size) {
    // Past the end the gap and the new characters are all fill.
    result = tbsetat(target, pos + count, nullptr, fill);
  } else {
    // A temporary of count fill units, viewed as a record without copying, becomes the source for
    // the ordinary insert.
    std::u16string fills(static_cast<size_t>(count), fill);
    const tagbstring source = View(fills.c_str());
    result = tbinsert(target, pos, &source, fill);
  }
  if (result != BSTR_OK) Report(u"BString::Failure in insertchrs\n");
}

void BString::remove(int32_t pos, int32_t count) {
  if (tbdelete(Writable(), pos, count) != BSTR_OK) Report(u"BString::Failure in remove\n");
}

void BString::replace(int32_t pos, int32_t count, const char16_t* text, char16_t fill) {
  if (pos < 0 || count < 0 || text == nullptr) {
    Report(u"BString::Failure in replace\n");
    return;
  }
  if (Protected()) Report(u"BString::Write protection error\n");
  // Part of this string is the replacement, so the text is copied before the buffer is rewritten.
  if (header_ != nullptr && Inside(&header_->record, text)) {
    const BString copy(text);
    replace(pos, count, copy.c_str(), fill);
    return;
  }
  const tagbstring source = View(text);
  // The result's length is what remains after the removal, or pos when pos lies past the end and
  // the gap is filled. For example, length 10, count 3, pos 12 and a 4-unit text give max(7, 12) +
  // 4 = 16.
  const int64_t kept = std::max<int64_t>(0, int64_t{length()} - count);
  if (std::max<int64_t>(kept, pos) + source.size > kLongestText) {
    Report(u"BString::Failure in replace, result too long.\n");
    return;
  }
  if (tbreplace(Writable(), pos, count, &source, fill) != BSTR_OK) Report(u"BString::Failure in replace\n");
}

void BString::findreplace(const char16_t* find, const char16_t* replacement) {
  FindReplace(find, replacement, tbfind, u"BString::Failure in findreplace\n");
}

void BString::findreplacecaseless(const char16_t* find, const char16_t* replacement) {
  FindReplace(find, replacement, tbfindcaseless, u"BString::Failure in findreplacecaseless\n");
}

void BString::FindReplace(const char16_t* find, const char16_t* replacement, SearchRoutine search,
                          const char16_t* failure) {
  // A null search or replacement text changes nothing and reports nothing.
  if (find == nullptr || replacement == nullptr) return;
  const tagbstring findRecord = View(find), replacementRecord = View(replacement);
  int result;
  // After Detach, this handle owns a fresh private header, and `shared` still holds the old text
  // for reading.
  if (BStringHeader* shared = Detach()) {
    // A shared text is read where it lies and the result written once,
    // rather than copied first and then moved about piece by piece.
    const tagbstring* source = Usable(&shared->record) ? &shared->record : &kEmptyRecord;
    tagbstring* target = &header_->record;
    result = FindReplaceIntoFresh(target, source, &findRecord, &replacementRecord, search);
    // A failed change still leaves the string private, holding its old text.
    if (result != BSTR_OK) tbassign(target, source);
    DropShared(shared);
  } else {
    // A private header is searched and rewritten in place, starting from position 0.
    result = tbfindreplace(Writable(), &findRecord, &replacementRecord, 0, search);
  }
  if (result != BSTR_OK) Report(failure);
}

void BString::trunc(int32_t n) {
  // A negative length is reported and changes nothing.
  if (n < 0) {
    Report(u"BString::Failure in trunc\n");
    return;
  }
  tagbstring* target = Writable();
  if (!Usable(target) || target->capacity <= 0) {
    Report(u"BString::Failure in trunc\n");
    return;
  }
  // Truncation only shortens: with a size of 5, n = 8 leaves the text as it was.
  if (n < target->size) {
    target->size = n;
    target->text[n] = 0;
  }
}

void BString::ltrim(const BString& set) {
  // An empty set has nothing to remove; the search refuses it with the same
  // answer as for a text made only of the set, which would empty the string.
  if (set.length() == 0) return;
  tagbstring* target = Writable();
  // The first unit outside the set marks where the kept text begins. For two spaces followed by
  // "ab", it answers 2, and two units are deleted.
  int first = tbfindnotinset(target, set.Record());
  // When no unit lies outside the set, the whole text is deleted.
  if (first < 0) first = target->size;
  if (tbdelete(target, 0, first) != BSTR_OK) Report(u"BString::Failure in remove\n");
}

void BString::rtrim(const BString& set) {
  // As in ltrim: an empty set has nothing to remove.
  if (set.length() == 0) return;
  tagbstring* target = Writable();
  if (!Usable(target) || target->capacity <= 0) {
    Report(u"BString::Failure in remove\n");
    return;
  }
  // The backward search starts at the last unit. For "ab" followed by two spaces it answers 1, and
  // the size becomes 2. An answer below 0 means every unit is in the set, and the string becomes
  // empty.
  const int last = tbfindnotinsetreverse(target, target->size - 1, set.Record());
  target->size = last < 0 ? 0 : last + 1;
  target->text[target->size] = 0;
}

void BString::toupper() {
  tagbstring* target = Writable();
  if (!Usable(target) || target->capacity <= 0) {
    Report(u"BString::Failure in toupper\n");
    return;
  }
  // Each code unit is mapped on its own, so the length never changes.
  std::transform(target->text, target->text + target->size, target->text, ce::ToUpperUnit);
}

void BString::tolower() {
  tagbstring* target = Writable();
  if (!Usable(target) || target->capacity <= 0) {
    Report(u"BString::Failure in tolower\n");
    return;
  }
  std::transform(target->text, target->text + target->size, target->text, ce::ToLowerUnit);
}

void BString::formatArgs(const char16_t* formatText, std::span<const ce::FormatArg> args) {
  if (Protected()) Report(u"BString::Write protection error\n");
  if (formatText == nullptr) {
    *this = u"<NULL>";
    Report(u"BString::BString::format (NULL, ...) is erroneous.\n");
    return;
  }
  // Formatted before the old text goes: an argument may be this very string.
  tagbstring* formatted = tbformat(formatText, args);
  if (formatted == nullptr) {
    // If the given format fails, the text "<NULL>" is formatted in its place. If that also fails,
    // the plain assignment below sets it.
    formatted = tbformat(u"<NULL>", {});
    if (formatted == nullptr) {
      *this = u"<NULL>";
      return;
    }
  }
  *this = *formatted;
  tbdestroy(formatted);
}

}  // namespace Bstrlib
