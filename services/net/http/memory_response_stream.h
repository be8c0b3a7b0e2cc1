// An output byte stream into memory for a response body: the buffer starts
// at 32 bytes and doubles as it fills, up to 5,000,000 bytes; what would go
// beyond is refused and the stream fails, keeping the bytes before it.
// Moving the position to 0 starts it over; any other positioning fails.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <vector>

namespace Velora::Services::HTTP {

class MemoryResponseBuffer : public std::streambuf {
 public:
  static constexpr size_t kInitialCapacity = 32;
  static constexpr size_t kCapacityLimit = 5'000'000;

  MemoryResponseBuffer();

  const char* Data() const { return storage_.data(); }
  size_t Length() const { return static_cast<size_t>(pptr() - pbase()); }
  size_t Capacity() const { return storage_.size(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  // False at the limit.
  bool Grow();

  std::vector<char> storage_;
};

class MemoryResponseStream : public std::ostream {
 public:
  MemoryResponseStream();

  const char* GetBuffer() const { return buffer_.Data(); }
  size_t GetLength() const { return buffer_.Length(); }
  size_t GetCapacity() const { return buffer_.Capacity(); }

 private:
  MemoryResponseBuffer buffer_;
};

}  // namespace Velora::Services::HTTP
