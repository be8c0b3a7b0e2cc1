// Shared by the text-buffer routines only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/strings/tagbstring.h"
#include "platform/ce/case_mapping.h"

namespace Bstrlib {

constexpr int64_t kLongestText = std::numeric_limits<int32_t>::max() - 1;

// A string's header carries its first buffer right behind it, in one block
// (the header is 24 bytes). Such a buffer is no block of its own: it is never
// reallocated or freed by itself. A buffer that is a block of its own is
// aligned to 16 bytes, as is every record that is one, so it can never sit 24
// bytes behind its record.
constexpr uintptr_t kInlineBufferOffset = 24;

inline bool HasInlineBuffer(const tagbstring* record) {
  return reinterpret_cast<uintptr_t>(record->text) == reinterpret_cast<uintptr_t>(record) + kInlineBufferOffset;
}

// Views over text that is not ours have no capacity (0), or a write-protected
// one (negative): only a capacity of our own bounds the text.
inline bool Readable(const tagbstring* record) {
  return record != nullptr && record->text != nullptr && record->size >= 0 &&
         (record->capacity <= 0 || record->size <= record->capacity);
}

inline bool Writable(const tagbstring* record) {
  return record != nullptr && record->text != nullptr && record->size >= 0 && record->capacity > 0 &&
         record->size <= record->capacity;
}

inline bool LiesInside(const tagbstring* record, const char16_t* text) {
  const auto first = reinterpret_cast<uintptr_t>(record->text);
  const auto address = reinterpret_cast<uintptr_t>(text);
  return address >= first && address < first + static_cast<uintptr_t>(record->capacity) * sizeof(char16_t);
}

// Room for `size` units and the terminator, by the growth rule. When memory
// is short, tbreserve's last resort is a buffer of exactly the units asked
// for, one short of the terminator; the one more unit is asked for then.
inline int ReserveForText(tagbstring* record, int32_t size) {
  if (size < record->capacity) return BSTR_OK;
  if (size > kLongestText || tbreserve(record, size) != BSTR_OK) return BSTR_ERR;
  return size < record->capacity ? BSTR_OK : tbreserve(record, size + 1);
}

// The pieces moved are mostly a few units long: a plain loop, in the direction
// that overlapping needs, beats a call to memmove.
inline void MoveUnits(char16_t* to, const char16_t* from, int64_t count) {
  if (count >= 16) {
    std::memmove(to, from, static_cast<size_t>(count) * sizeof(char16_t));
  } else if (to < from) {
    for (int64_t i = 0; i < count; ++i) to[i] = from[i];
  } else {
    for (int64_t i = count; i-- > 0;) to[i] = from[i];
  }
}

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

// tbfind's search once the boundary rules have let it run: a needle of at
// least one unit and 0 <= pos <= size - needle size. Find-and-replace checks
// its texts once, and then needs only the bound on pos before each scan.
inline int ScanForward(const tagbstring* record, int32_t pos, const tagbstring* needle) {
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

// tbfind's search, inline so that find-and-replace runs it without a call per match.
inline int FindForward(const tagbstring* record, int32_t pos, const tagbstring* needle) {
  if (const int settled = SettledForward(record, pos, needle); settled != kUnsettled) return settled;
  return ScanForward(record, pos, needle);
}

// The caseless routines fold with the case mapping's inline fold, so that
// their order is the contact store's index order too.
using ce::FoldedUnit;

// tbfindreplacecopy from the start, for the string class, which has settled
// the other checks itself: every record readable, the target writable and
// just made, so that no text lies in its buffer, and the search tbfind or
// tbfindcaseless. An empty find fails, as it does there.
int FindReplaceIntoFresh(tagbstring* target, const tagbstring* source, const tagbstring* find,
                         const tagbstring* replacement, SearchRoutine search);

// A source whose text lies in the target's buffer would be overwritten by the
// moved tail, or freed when the buffer grows, while it is being copied; such a
// source is copied out first.
class DetachedSource {
 public:
  DetachedSource(const tagbstring* target, const tagbstring* source) : source_(source) {
    if (source != nullptr && LiesInside(target, source->text)) {
      copy_ = tbduplicate(source);
      source_ = copy_;
    }
  }
  ~DetachedSource() {
    if (copy_ != nullptr) tbdestroy(copy_);
  }
  DetachedSource(const DetachedSource&) = delete;
  DetachedSource& operator=(const DetachedSource&) = delete;

  // Null when the copy could not be made.
  const tagbstring* get() const { return source_; }

 private:
  const tagbstring* source_;
  tagbstring* copy_ = nullptr;
};

}  // namespace Bstrlib
