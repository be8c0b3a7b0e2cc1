/*
 * Provides two growable stores for query results. SegmentedBuffer hands out 8-byte-aligned pieces
 * from a chain of fixed-size segments; addresses it has handed out never move as it grows, and
 * marks, rollbacks and resets reuse segments without freeing them. ContinuousBuffer is one
 * malloc'd array of record pointers, copied into a larger block whenever it is full.
 */
#include "services/media/library/record_buffers.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "services/media/library/mvdb_trace.h"

namespace Velora::Services::Melvane {

struct SegmentedBuffer::Segment {
  Segment* next = nullptr;
  uint32_t used = 0;
  alignas(8) unsigned char bytes[kSegmentSize];
};

namespace {

// Items start on 8-byte boundaries, so that a record's address slots are
// aligned.
uint32_t Aligned(uint32_t bytes) { return (bytes + 7u) & ~7u; }

}  // namespace

SegmentedBuffer::Segment* SegmentedBuffer::newSegment() {
  auto* segment = new (std::nothrow) Segment;
  if (segment == nullptr) TraceMvdb(u"SegmentedBuffer::newSegment(): Failed to allocate new segment !");
  return segment;
}

void* SegmentedBuffer::appendData(uint32_t bytes, const void* source) {
  // An item never spans two segments, so anything larger than one segment is refused.
  if (bytes > kSegmentSize) {
    TraceMvdb(u"SegmentedBuffer::appendData(): Required size:%u > Segment size:%u", bytes, kSegmentSize);
    return nullptr;
  }
  if (first_ == nullptr) {
    first_ = current_ = newSegment();
    if (first_ == nullptr) {
      TraceMvdb(u"SegmentedBuffer::appendData(): Failed to create first segment !");
      return nullptr;
    }
  }
  // When the aligned item does not fit, a segment left after a reset or rollback is reused,
  // otherwise a new one is chained on. The rest of the current segment stays unused. For example,
  // used 13 aligns to 16, so a 24-byte item occupies bytes 16 to 40 and used becomes 40.
  if (Aligned(current_->used) + bytes > kSegmentSize) {
    if (current_->next == nullptr) {
      current_->next = newSegment();
      if (current_->next == nullptr) {
        TraceMvdb(u"SegmentedBuffer::appendData(): Failed to create new segment !");
        return nullptr;
      }
    }
    current_ = current_->next;
    current_->used = 0;
  }
  unsigned char* at = current_->bytes + Aligned(current_->used);
  current_->used = Aligned(current_->used) + bytes;
  if (source != nullptr) std::memcpy(at, source, bytes);
  return at;
}

// A mark taken on a buffer with no segments has a null segment, which rollBack treats as a full
// reset.
SegmentedBuffer::Mark SegmentedBuffer::mark() const { return {current_, current_ != nullptr ? current_->used : 0}; }

void SegmentedBuffer::rollBack(const Mark& mark) {
  if (mark.segment == nullptr) {
    reset();
    return;
  }
  // Segments after the mark are emptied but kept for reuse.
  for (Segment* segment = static_cast<Segment*>(mark.segment)->next; segment != nullptr; segment = segment->next) {
    segment->used = 0;
  }
  current_ = static_cast<Segment*>(mark.segment);
  current_->used = mark.used;
}

void SegmentedBuffer::reset() {
  for (Segment* segment = first_; segment != nullptr; segment = segment->next) segment->used = 0;
  current_ = first_;
}

// release is the only method that frees segments.
void SegmentedBuffer::release() {
  while (first_ != nullptr) {
    Segment* next = first_->next;
    delete first_;
    first_ = next;
  }
  current_ = nullptr;
}

ContinuousBuffer::~ContinuousBuffer() { std::free(data_); }

bool ContinuousBuffer::appendData(const uint8_t* entry, uint32_t growth) {
  // capacity_ and used_ count bytes, kEntry bytes per pointer; growth adds room beyond the one
  // entry that is needed now.
  if (capacity_ < used_ + kEntry) {
    const uint32_t capacity = used_ + kEntry + growth;
    auto* data = static_cast<uint8_t**>(std::malloc(capacity));
    if (data == nullptr) {
      TraceMvdb(u"ContinuousBuffer::appendData(): Failed to allocate new buffer !");
      return false;
    }
    if (used_ != 0) std::memcpy(data, data_, used_);
    std::free(data_);
    data_ = data;
    capacity_ = capacity;
  }
  data_[used_ / kEntry] = const_cast<uint8_t*>(entry);
  used_ += kEntry;
  return true;
}

}  // namespace Velora::Services::Melvane
