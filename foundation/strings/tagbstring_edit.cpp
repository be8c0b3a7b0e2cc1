/*
 * Edits text records in place: assigning, appending, deleting, overwriting at a position,
 * inserting and replacing a span. Each routine checks the records first and grows the buffer
 * through tbreserve or ReserveForText before writing. Where pieces of one buffer overlap, tails
 * move with MoveUnits. Each routine ends by setting the size and writing the terminator. tbappend,
 * tbsetat, tbinsert and tbreplace pass their source through DetachedSource, which copies it out
 * when it lies in the target's own buffer.
 */
#include "foundation/strings/tagbstring.h"
#include "foundation/strings/tagbstring_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/ce/text.h"

namespace Bstrlib {

int tbassign(tagbstring* target, const tagbstring* source) {
  if (source == nullptr || source->text == nullptr || source->size < 0 || !Writable(target)) return BSTR_ERR;
  const int32_t length = source->size;
  if (ReserveForText(target, length) != BSTR_OK) return BSTR_ERR;
  MoveUnits(target->text, source->text, length);
  target->size = length;
  target->text[length] = 0;
  return BSTR_OK;
}

int tbappend(tagbstring* target, const tagbstring* source) {
  if (!Writable(target) || !Readable(source)) return BSTR_ERR;
  // The sizes are summed in 64 bits, so two sizes near the int32 limit cannot overflow before the
  // check against kLongestText.
  const int64_t total = int64_t{target->size} + source->size;
  if (total > kLongestText) return BSTR_ERR;
  const DetachedSource detached(target, source);
  const tagbstring* from = detached.get();
  if (from == nullptr) return BSTR_ERR;
  // tbreserve is called only when total + 1 reaches the capacity: size 5 plus 3 units in a
  // capacity of 10 needs 9 units and skips the call.
  if (total + 1 >= target->capacity && tbreserve(target, static_cast<int32_t>(total + 1)) != BSTR_OK) {
    return BSTR_ERR;
  }
  std::copy_n(from->text, from->size, target->text + target->size);
  target->size = static_cast<int32_t>(total);
  target->text[total] = 0;
  return BSTR_OK;
}

int tbappendtext(tagbstring* target, const char16_t* text) {
  if (!Writable(target) || text == nullptr) return BSTR_ERR;
  if (LiesInside(target, text)) {
    // Copied unit by unit, the text would overwrite its own terminator.
    const size_t length = ce::TextLength(text);
    if (length > static_cast<size_t>(kLongestText)) return BSTR_ERR;
    const tagbstring view{0, static_cast<int32_t>(length), const_cast<char16_t*>(text)};
    return tbappend(target, &view);
  }

  // Most appended texts fit the free room, and then are copied without being
  // measured first.
  const int32_t oldSize = target->size;
  const int32_t room = target->capacity - oldSize;
  for (int32_t i = 0; i < room; ++i) {
    target->text[oldSize + i] = text[i];
    if (text[i] == 0) {
      target->size = oldSize + i;
      return BSTR_OK;
    }
  }
  // The room filled without meeting a terminator. The rest is measured from where the copy
  // stopped, and the size is set to the capacity, so that tbreserve carries the units already
  // copied into a new buffer.
  const char16_t* rest = text + room;
  const size_t restLength = ce::TextLength(rest);
  target->size = target->capacity;
  const int64_t spare = kLongestText - target->size;
  const bool fits = spare >= 0 && restLength <= static_cast<uint64_t>(spare);
  if (!fits || tbreserve(target, static_cast<int32_t>(target->size + restLength + 1)) != BSTR_OK) {
    // On failure the old size and terminator are restored, which drops the units copied into the
    // room.
    target->size = oldSize;
    target->text[oldSize] = 0;
    return BSTR_ERR;
  }
  // Copying restLength + 1 units brings the terminator along.
  std::copy_n(rest, restLength + 1, target->text + target->size);
  target->size += static_cast<int32_t>(restLength);
  return BSTR_OK;
}

int tbdelete(tagbstring* record, int32_t pos, int32_t count) {
  int64_t start = pos;
  int64_t length = count;
  // A negative pos trims the span from the front: pos -2 with count 5 deletes units 0 to 2.
  if (start < 0) {
    length += start;
    start = 0;
  }
  if (length < 0 || !Writable(record)) return BSTR_ERR;
  // An empty span, or one that starts at or past the end, changes nothing and still succeeds.
  if (length == 0 || start >= record->size) return BSTR_OK;
  // A span that reaches the end only truncates the text, with nothing moved.
  if (start + length >= record->size) {
    record->size = static_cast<int32_t>(start);
  } else {
    MoveUnits(record->text + start, record->text + start + length, record->size - start - length);
    record->size -= static_cast<int32_t>(length);
  }
  record->text[record->size] = 0;
  return BSTR_OK;
}

int tbsetat(tagbstring* target, int32_t pos, const tagbstring* source, char16_t fill) {
  if (pos < 0 || !Writable(target)) return BSTR_ERR;
  // A null source is allowed; it only pads the text up to pos.
  if (source != nullptr && !Readable(source)) return BSTR_ERR;
  const DetachedSource detached(target, source);
  const tagbstring* from = detached.get();
  if (source != nullptr && from == nullptr) return BSTR_ERR;
  const int32_t length = from == nullptr ? 0 : from->size;
  const int64_t end = int64_t{pos} + length;
  if (end > kLongestText || tbreserve(target, static_cast<int32_t>(end + 1)) != BSTR_OK) return BSTR_ERR;
  // A pos past the end pads the gap with fill: size 3 with pos 5 writes fill at units 3 and 4.
  if (pos > target->size) std::fill(target->text + target->size, target->text + pos, fill);
  if (length != 0) std::copy_n(from->text, length, target->text + pos);
  // The size never shrinks, so overwriting inside the text keeps its tail.
  target->size = std::max(target->size, static_cast<int32_t>(end));
  target->text[target->size] = 0;
  return BSTR_OK;
}

int tbinsert(tagbstring* target, int32_t pos, const tagbstring* source, char16_t fill) {
  if (pos < 0 || !Writable(target) || !Readable(source)) return BSTR_ERR;
  const DetachedSource detached(target, source);
  const tagbstring* from = detached.get();
  if (from == nullptr) return BSTR_ERR;
  const int32_t length = from->size;
  const int32_t oldSize = target->size;
  // New text goes in at the larger of size and pos, because a pos past the end is padded first.
  const int64_t newSize = int64_t{std::max(oldSize, pos)} + length;
  if (newSize > kLongestText || tbreserve(target, static_cast<int32_t>(newSize + 1)) != BSTR_OK) return BSTR_ERR;
  if (pos > oldSize) {
    std::fill(target->text + oldSize, target->text + pos, fill);
  } else {
    // This opens a gap of length units at pos by moving the tail right.
    MoveUnits(target->text + pos + length, target->text + pos, oldSize - pos);
  }
  std::copy_n(from->text, length, target->text + pos);
  target->size = static_cast<int32_t>(newSize);
  target->text[newSize] = 0;
  return BSTR_OK;
}

int tbreplace(tagbstring* target, int32_t pos, int32_t count, const tagbstring* source, char16_t fill) {
  if (pos < 0 || count < 0 || !Writable(target) || !Readable(source)) return BSTR_ERR;
  // Taken before any change: the source may be the target itself.
  const int32_t length = source->size;
  // For a span reaching the end, tbsetat overwrites, then the size is cut to pos + length. Size
  // 10, pos 4, count 6 and a 2-unit source give size 6, dropping the old tail.
  if (int64_t{pos} + count >= target->size) {
    if (tbsetat(target, pos, source, fill) != BSTR_OK) return BSTR_ERR;
    target->size = pos + length;
    target->text[target->size] = 0;
    return BSTR_OK;
  }

  const DetachedSource detached(target, source);
  const tagbstring* from = detached.get();
  if (from == nullptr) return BSTR_ERR;
  const int64_t newSize = int64_t{target->size} + length - count;
  if (newSize > kLongestText) return BSTR_ERR;
  // Only a growing replacement needs more room; a shrinking one stays within the buffer.
  if (length > count && ReserveForText(target, static_cast<int32_t>(newSize)) != BSTR_OK) return BSTR_ERR;
  // The tail after the span moves first, to where the new text will end, and then the source is
  // copied into the gap.
  MoveUnits(target->text + pos + length, target->text + pos + count, target->size - pos - count);
  std::copy_n(from->text, length, target->text + pos);
  target->size = static_cast<int32_t>(newSize);
  target->text[newSize] = 0;
  return BSTR_OK;
}

}  // namespace Bstrlib
