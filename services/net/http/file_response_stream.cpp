/*
 * Writes a response body to a file through a std::streambuf whose put area is a heap buffer. When
 * the buffer fills, overflow writes it out through WritePending and then stores the character.
 * sync, Close and reopening do the same flush. FileResponseStream is an ostream bound to this
 * buffer, and it sets badbit when Close fails.
 */
#include "services/net/http/file_response_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Velora::Services::HTTP {

FileResponseBuffer::~FileResponseBuffer() { Close(); }

bool FileResponseBuffer::Open(const std::filesystem::path& path) {
  // A second Open is refused so that the open descriptor is not lost.
  if (IsOpen() || path.empty()) return false;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  // The buffer exists only while a file is open, because Close frees it.
  if (!buffer_) buffer_ = std::make_unique<std::array<char, kBufferSize>>();
  setp(buffer_->data(), buffer_->data() + buffer_->size());
  return true;
}

bool FileResponseBuffer::WritePending() {
  const char* at = pbase();
  const char* end = pptr();
  while (at < end) {
    const ssize_t done = ::write(fd_, at, static_cast<size_t>(end - at));
    // An interrupted write is retried. A zero-byte write counts as failure, so the loop cannot
    // spin.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    at += done;
    // Written counts only bytes the file took, not bytes still buffered.
    written_ += static_cast<uint64_t>(done);
  }
  // The put area is reset only after everything is written. On failure it stays full, so the next
  // overflow fails again.
  setp(buffer_->data(), buffer_->data() + buffer_->size());
  return true;
}

bool FileResponseBuffer::Close() {
  if (!IsOpen()) return false;
  // No sync to the storage, neither per buffer nor here: it would cost a
  // download a fifth of its time, and the system writes the file out as it
  // does for any other program's.
  const bool ok = WritePending();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  // With no put area, every later write reaches overflow, which returns eof because the file is
  // closed.
  setp(nullptr, nullptr);
  buffer_.reset();
  return ok && closed;
}

FileResponseBuffer::int_type FileResponseBuffer::overflow(int_type c) {
  if (!IsOpen() || !WritePending()) return traits_type::eof();
  // overflow(eof) is only a flush request, so no character is stored.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

// A closed buffer has nothing pending, so sync reports success.
int FileResponseBuffer::sync() { return !IsOpen() || WritePending() ? 0 : -1; }

FileResponseBuffer::pos_type FileResponseBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                         std::ios_base::openmode which) {
  if (direction == std::ios_base::beg) return seekpos(pos_type(offset), which);
  return pos_type(off_type(-1));
}

FileResponseBuffer::pos_type FileResponseBuffer::seekpos(pos_type position, std::ios_base::openmode) {
  if (off_type(position) != 0) return pos_type(off_type(-1));
  // Buffered bytes are dropped; bytes already written stay in the file and in written_.
  if (buffer_) setp(buffer_->data(), buffer_->data() + buffer_->size());
  return pos_type(0);
}

// ostream is built before its member buffer_, so the buffer is bound only afterwards.
FileResponseStream::FileResponseStream() : std::ostream(nullptr) { rdbuf(&buffer_); }

bool FileResponseStream::Open(const std::filesystem::path& path) { return buffer_.Open(path); }

bool FileResponseStream::Close() {
  if (!buffer_.Close()) {
    setstate(std::ios_base::badbit);
    return false;
  }
  return true;
}

}  // namespace Velora::Services::HTTP
