/*
 * Serves stream reads and writes from an in-memory copy of one property's bytes, with one cursor
 * shared by Seek, Read and Write. Nothing reaches the item until Commit passes the whole buffer to
 * Item::TakeStream. The access mask given at construction gates Read, Write and Commit.
 */
#include "platform/pim/property_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/ce/errors.h"
#include "platform/pim/pim_faults.h"
#include "platform/pim/pim_item.h"

namespace pim {

PropertyStream::PropertyStream(boost::intrusive_ptr<Item> item, CEPROPID id, DWORD access, std::vector<uint8_t> bytes)
    : item_(std::move(item)), id_(id), access_(access), bytes_(std::move(bytes)) {}

// The cursor may pass the end: Read then yields zero bytes, and Write fills the gap. With 10
// bytes, an offset of -4 from STREAM_SEEK_END lands on 6. A negative result is refused.
HRESULT PropertyStream::Seek(int64_t offset, DWORD origin, uint64_t* position) {
  int64_t base = 0;
  if (origin == STREAM_SEEK_CUR) {
    base = static_cast<int64_t>(position_);
  } else if (origin == STREAM_SEEK_END) {
    base = static_cast<int64_t>(bytes_.size());
  } else if (origin != STREAM_SEEK_SET) {
    return E_INVALIDARG;
  }
  if (base + offset < 0) return E_INVALIDARG;
  position_ = static_cast<uint64_t>(base + offset);
  if (position != nullptr) *position = position_;
  return S_OK;
}

HRESULT PropertyStream::Read(void* buffer, ULONG count, ULONG* read) {
  if (const HRESULT hr = Exchange(Operation::StreamRead); FAILED(hr)) return hr;
  if (!(access_ & GENERIC_READ)) return E_ACCESSDENIED;
  const uint64_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const ULONG n = static_cast<ULONG>(std::min<uint64_t>(count, left));
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  if (read != nullptr) *read = n;
  return S_OK;
}

HRESULT PropertyStream::Write(const void* buffer, ULONG count, ULONG* written) {
  if (const HRESULT hr = Exchange(Operation::StreamWrite); FAILED(hr)) return hr;
  if (!(access_ & GENERIC_WRITE)) return E_ACCESSDENIED;
  // resize zero-fills, so writing 3 bytes at position 12 of a 10-byte buffer leaves 15 bytes, with
  // bytes 10 and 11 zero.
  if (bytes_.size() < position_ + count) bytes_.resize(position_ + count);
  if (count > 0) std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  if (written != nullptr) *written = count;
  return S_OK;
}

HRESULT PropertyStream::Commit(DWORD) {
  if (!(access_ & GENERIC_WRITE)) return E_ACCESSDENIED;
  item_->TakeStream(id_, bytes_);
  return S_OK;
}

}  // namespace pim
