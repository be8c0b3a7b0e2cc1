// Shared by the string class's sources only.
#pragma once

#include <string>

#include "foundation/strings/bstring.h"
#include "foundation/strings/tagbstring.h"
#include "foundation/strings/tagbstring_internal.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"

namespace Bstrlib {

// A capacity of -2 marks a buffer that the header does not own.
constexpr int32_t kNotOwnedCapacity = -2;

// What a null handle reads as: an empty, terminated text.
extern const tagbstring kEmptyRecord;

// A private header with room for `capacity` units right behind it, in one
// block, holding `count` code units of `text`; null when no memory.
BStringHeader* NewHeader(const char16_t* text, int32_t count, int32_t capacity);
// Frees the header, with its buffer when that is a block of its own and the
// header's.
void FreeHeader(BStringHeader* header);

// Misuse goes to the debug output, and the program carries on.
void Report(const char16_t* message);

// A read-only record over a caller's terminated text, for the routines.
inline tagbstring View(const char16_t* text) {
  // Inline: the texts are mostly a few units, shorter than a call.
  return tagbstring{0, static_cast<int32_t>(std::char_traits<char16_t>::length(text)), const_cast<char16_t*>(text)};
}

// A record that can be read: text present, 0 <= size < capacity (a
// protected record, of negative capacity, is readable too).
inline bool Usable(const tagbstring* record) {
  return record->text != nullptr && record->size >= 0 && (record->capacity < 0 || record->size < record->capacity);
}

// Inline: every read starts here, and most reads are short.
inline const tagbstring* BString::Record() const { return header_ == nullptr ? &kEmptyRecord : &header_->record; }

}  // namespace Bstrlib
