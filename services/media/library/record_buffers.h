// The two buffers of a query's record set. Records and their texts are
// packed into fixed segments that stay allocated from one query to the next
// of the same result; the array of record addresses grows by a fixed step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Velora::Services::Melvane {

class SegmentedBuffer {
 public:
  static constexpr uint32_t kSegmentSize = 1008;

  // A place in the buffer to roll back to.
  struct Mark {
    void* segment;
    uint32_t used;
  };

  SegmentedBuffer() = default;
  ~SegmentedBuffer() { release(); }
  SegmentedBuffer(const SegmentedBuffer&) = delete;
  SegmentedBuffer& operator=(const SegmentedBuffer&) = delete;

  // Room for `bytes` (copied from `source` when given), 8-byte aligned; null,
  // traced, for an item larger than a segment or when no memory is left.
  void* appendData(uint32_t bytes, const void* source = nullptr);
  Mark mark() const;
  // Back to the mark: what was appended since is dropped, and the segments
  // made current since are emptied.
  void rollBack(const Mark& mark);
  // Keeps every segment, empty, the first current.
  void reset();
  void release();

 private:
  struct Segment;
  Segment* newSegment();

  Segment* first_ = nullptr;
  Segment* current_ = nullptr;
};

// An array of record addresses.
class ContinuousBuffer {
 public:
  ContinuousBuffer() = default;
  ~ContinuousBuffer();
  ContinuousBuffer(const ContinuousBuffer&) = delete;
  ContinuousBuffer& operator=(const ContinuousBuffer&) = delete;

  // Grows by `growth` bytes beyond the need when full; false, traced, when no
  // memory is left (nothing appended).
  bool appendData(const uint8_t* entry, uint32_t growth);
  const uint8_t* const* data() const { return data_; }
  uint8_t** data() { return data_; }
  uint32_t count() const { return used_ / kEntry; }
  void clear() { used_ = 0; }

 private:
  static constexpr uint32_t kEntry = sizeof(const uint8_t*);
  uint8_t** data_ = nullptr;
  uint32_t capacity_ = 0;  // bytes
  uint32_t used_ = 0;      // bytes
};

}  // namespace Velora::Services::Melvane
