/*
 * Backs MemoryResponseStream with a growable vector used as the put area. Writes that reach the
 * end call Grow, which doubles the storage up to the limit; a refused write leaves the earlier
 * bytes in place.
 */
#include "services/net/http/memory_response_stream.h"

#include <algorithm>
#include <cstring>

namespace Velora::Services::HTTP {

MemoryResponseBuffer::MemoryResponseBuffer() : storage_(kInitialCapacity) {
  setp(storage_.data(), storage_.data() + storage_.size());
}

bool MemoryResponseBuffer::Grow() {
  if (storage_.size() >= kCapacityLimit) return false;
  const size_t length = Length();
  // 32 becomes 64, then 128, and so on; the last step is clamped to 5,000,000.
  storage_.resize(std::min(storage_.size() * 2, kCapacityLimit));
  // Resizing can move the storage, so the put area is set again and the write position restored to
  // the old length.
  setp(storage_.data(), storage_.data() + storage_.size());
  pbump(static_cast<int>(length));
  return true;
}

MemoryResponseBuffer::int_type MemoryResponseBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (pptr() == epptr() && !Grow()) return traits_type::eof();
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize MemoryResponseBuffer::xsputn(const char* bytes, std::streamsize count) {
  std::streamsize written = 0;
  while (written < count) {
    // At the limit the count written falls short, which makes the ostream fail.
    if (pptr() == epptr() && !Grow()) break;
    const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), count - written);
    std::memcpy(pptr(), bytes + written, static_cast<size_t>(room));
    pbump(static_cast<int>(room));
    written += room;
  }
  return written;
}

MemoryResponseBuffer::pos_type MemoryResponseBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                             std::ios_base::openmode which) {
  if (direction == std::ios_base::beg) return seekpos(pos_type(offset), which);
  return pos_type(off_type(-1));
}

MemoryResponseBuffer::pos_type MemoryResponseBuffer::seekpos(pos_type position, std::ios_base::openmode) {
  // Only position 0 is accepted; it rewinds writing to the start without shrinking the storage.
  if (off_type(position) > 0) return pos_type(off_type(-1));
  setp(storage_.data(), storage_.data() + storage_.size());
  return pos_type(0);
}

MemoryResponseStream::MemoryResponseStream() : std::ostream(nullptr) { rdbuf(&buffer_); }

}  // namespace Velora::Services::HTTP
