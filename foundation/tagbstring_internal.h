// Shared by the text-buffer routines only.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/tagbstring.h"

namespace Bstrlib {

constexpr int64_t kLongestText = std::numeric_limits<int32_t>::max() - 1;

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
