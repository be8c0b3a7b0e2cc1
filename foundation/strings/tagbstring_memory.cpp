#include "foundation/strings/tagbstring.h"
#include "foundation/strings/tagbstring_internal.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/strings/growth_rule.h"
#include "platform/ce/text.h"
#include "platform/lua/fast_alloc.h"

namespace Bstrlib {
namespace {

char16_t* AllocateUnits(int32_t units) {
  return static_cast<char16_t*>(fast_malloc(static_cast<size_t>(units) * sizeof(char16_t)));
}

char16_t* ReallocateUnits(char16_t* buffer, int32_t units) {
  return static_cast<char16_t*>(fast_realloc(buffer, static_cast<size_t>(units) * sizeof(char16_t)));
}

// A record and its buffer are separate blocks. When `capacity` units cannot
// be had, `smallestCapacity` units are tried before giving up.
tagbstring* NewRecord(const char16_t* text, int32_t size, int32_t capacity, int32_t smallestCapacity) {
  auto* record = static_cast<tagbstring*>(fast_malloc(sizeof(tagbstring)));
  if (record == nullptr) return nullptr;
  char16_t* buffer = AllocateUnits(capacity);
  if (buffer == nullptr && smallestCapacity < capacity) {
    capacity = smallestCapacity;
    buffer = AllocateUnits(capacity);
  }
  if (buffer == nullptr) {
    fast_free(record);
    return nullptr;
  }
  std::copy_n(text, size, buffer);
  buffer[size] = 0;
  *record = tagbstring{capacity, size, buffer};
  return record;
}

}  // namespace

int tbreserve(tagbstring* record, int32_t n) {
  if (!Writable(record) || n <= 0) return BSTR_ERR;
  if (n < record->capacity) return BSTR_OK;
  const int32_t target = GrowthCapacity(n);
  if (target <= record->capacity) return BSTR_OK;

  char16_t* buffer = nullptr;
  int32_t obtained = target;
  // When the text fills most of the buffer, realloc copies little that is
  // not text and may grow the block where it stands; otherwise a new block
  // that receives the text alone saves copying the unused units. A buffer
  // inside its header's block always moves to a block of its own.
  const bool inlineBuffer = HasInlineBuffer(record);
  const bool nearlyFull = int64_t{7} * record->capacity < int64_t{8} * record->size;
  if (!nearlyFull || inlineBuffer) {
    buffer = AllocateUnits(target);
    if (buffer == nullptr && inlineBuffer) {
      obtained = n;
      buffer = AllocateUnits(n);
    }
    if (buffer == nullptr && inlineBuffer) return BSTR_ERR;
    if (buffer != nullptr) {
      std::copy_n(record->text, record->size, buffer);
      if (!inlineBuffer) fast_free(record->text);
    }
  }
  if (buffer == nullptr) {
    buffer = ReallocateUnits(record->text, target);
    if (buffer == nullptr) {
      // Memory is short: the smallest buffer that answers the request may still fit.
      obtained = n;
      buffer = ReallocateUnits(record->text, n);
    }
    if (buffer == nullptr) return BSTR_ERR;
  }
  record->text = buffer;
  record->capacity = obtained;
  buffer[record->size] = 0;
  return BSTR_OK;
}

tagbstring* tbfromtext(const char16_t* text, int32_t minimumCapacity) {
  if (text == nullptr) return nullptr;
  const size_t length = ce::TextLength(text);
  // The terminator needs a unit of its own within the capacity.
  if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return nullptr;
  const auto size = static_cast<int32_t>(length);
  const int32_t capacity = std::max(GrowthCapacity(size + 1), minimumCapacity);
  return NewRecord(text, size, capacity, capacity);
}

tagbstring* tbduplicate(const tagbstring* record) {
  if (!Readable(record) || record->size == std::numeric_limits<int32_t>::max()) return nullptr;
  const int32_t exact = record->size + 1;
  return NewRecord(record->text, record->size, GrowthCapacity(exact), exact);
}

int tbdestroy(tagbstring* record) {
  // A write-protected record may point at text that is not ours to free.
  if (!Writable(record)) return BSTR_ERR;
  if (!HasInlineBuffer(record)) fast_free(record->text);
  fast_free(record);
  return BSTR_OK;
}

}  // namespace Bstrlib
