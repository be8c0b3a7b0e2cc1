// An output byte stream into a file for a response body, through a buffer of
// 16384 bytes that is written out whenever it fills. A write the file does
// not take (a full disk) fails the stream. Moving the position to 0 drops
// what is still buffered (what reached the file stays); any other
// positioning fails.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>

namespace Velora::Services::HTTP {

class FileResponseBuffer : public std::streambuf {
 public:
  static constexpr size_t kBufferSize = 16384;

  ~FileResponseBuffer() override;

  // Creates or empties the host file; false when it cannot, and the buffer
  // then takes nothing.
  bool Open(const std::filesystem::path& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Writes what is buffered and closes; false when any of
  // it failed.
  bool Close();
  uint64_t Written() const { return written_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  bool WritePending();

  int fd_ = -1;
  std::unique_ptr<std::array<char, kBufferSize>> buffer_;
  uint64_t written_ = 0;
};

class FileResponseStream : public std::ostream {
 public:
  FileResponseStream();

  bool Open(const std::filesystem::path& path);
  bool IsOpen() const { return buffer_.IsOpen(); }
  // Writes what is pending and closes the file; a failure fails the stream.
  bool Close();
  uint64_t GetWritten() const { return buffer_.Written(); }

 private:
  FileResponseBuffer buffer_;
};

}  // namespace Velora::Services::HTTP
