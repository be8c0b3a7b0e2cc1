/*
 * Wraps one host file descriptor as a byte stream whose length and position are kept in 32-bit
 * fields. Both public opens go through OpenHandle, which closes any held file, maps the CE path to
 * a host path and accepts only regular files whose size fits int32. Read and Write loop until the
 * count is done, or for Read until the file ends, retrying on EINTR and advancing m_position by
 * the bytes moved. ReadAt and Seek move the descriptor with lseek and copy its offset back. The
 * typed writers encode through LittleEndian and end in WriteAll, which requires the full count.
 */
#include "foundation/io/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"

namespace {

// These match the origin values Seek accepts; any other origin, 0 included, counts from the
// beginning.
constexpr int kSeekFromCurrent = 1;
constexpr int kSeekFromEnd = 2;

// Lowest byte first: for N = 4 and 0x01020304 the bytes are 04 03 02 01; for N = 2 only the low
// two bytes are kept.
template <size_t N>
std::array<uint8_t, N> LittleEndian(uint32_t value) {
  std::array<uint8_t, N> bytes{};
  for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

}  // namespace

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const char16_t* path, int32_t /*mode*/) {
  if (path == nullptr) return false;
  return OpenHandle(path, O_RDONLY);
}

bool FileStream::OpenForWriting(const char16_t* path) {
  if (path == nullptr) return false;
  return OpenHandle(path, O_WRONLY | O_CREAT | O_TRUNC);
}

bool FileStream::OpenHandle(const char16_t* path, int flags) {
  Close();
  const auto hostPath = ce::MapPath(std::u16string_view(path, ce::TextLength(path)));
  if (!hostPath) return false;
  // O_CLOEXEC keeps the descriptor out of child processes; the 0600 permissions apply only when
  // O_CREAT makes a new file.
  const int handle = ::open(hostPath->c_str(), flags | O_CLOEXEC, 0600);
  if (handle < 0) return false;
  // The phone opens files only, never folders, and keeps lengths in 32 bits:
  // anything else fails as the size query would.
  struct stat status {};
  // A size above 2147483647 could not survive the int32 cast below.
  if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > std::numeric_limits<int32_t>::max()) {
    ::close(handle);
    return false;
  }
  m_handle = handle;
  m_length = static_cast<int32_t>(status.st_size);
  m_position = 0;
  return true;
}

int32_t FileStream::GetLength() const { return m_length; }

int32_t FileStream::GetPosition() const { return m_position; }

int32_t FileStream::ReadAt(void* buffer, int32_t offset, int32_t count) {
  if (m_handle < 0 || buffer == nullptr || offset < 0 || count < 0) return -1;
  // Seek's answer cannot tell a failure from position 0, so the descriptor is
  // positioned directly.
  if (lseek(m_handle, offset, SEEK_SET) != offset) return -1;
  // Set before Read so that Read's addition lands on offset plus the bytes actually read.
  m_position = offset;
  return Read(buffer, count);
}

int32_t FileStream::Read(void* buffer, int32_t count) {
  if (m_handle < 0 || buffer == nullptr || count < 0) return -1;
  auto* bytes = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(m_handle, bytes + done, static_cast<size_t>(count - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // End of file ends the loop: a short count is returned, not -1.
    if (got == 0) break;
    done += static_cast<int32_t>(got);
  }
  m_position += done;
  return done;
}

int32_t FileStream::Seek(int32_t offset, int32_t origin) {
  if (m_handle < 0) return 0;
  const int whence = origin == kSeekFromCurrent ? SEEK_CUR : origin == kSeekFromEnd ? SEEK_END : SEEK_SET;
  const off_t moved = lseek(m_handle, offset, whence);
  if (moved < 0) return 0;
  // The descriptor is put back at m_position so that stream and descriptor still agree.
  if (moved > std::numeric_limits<int32_t>::max()) {
    // Beyond what the stream can count: stay where the stream says it is.
    lseek(m_handle, m_position, SEEK_SET);
    return 0;
  }
  m_position = static_cast<int32_t>(moved);
  return m_position;
}

bool FileStream::WriteString(Velora::string text) {
  // The count is written before the units, so a failure partway leaves the count without all its
  // units in the file.
  const int32_t units = text.length();
  if (!WriteInt(units)) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(units) * 2);
  for (int32_t i = 0; i < units; ++i) {
    const auto pair = LittleEndian<2>(text.At(i));
    bytes.insert(bytes.end(), pair.begin(), pair.end());
  }
  return WriteAll(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool FileStream::WriteInt(int32_t value) { return WriteUInt(static_cast<uint32_t>(value)); }

bool FileStream::WriteUInt(uint32_t value) {
  const auto bytes = LittleEndian<4>(value);
  return WriteAll(bytes.data(), 4);
}

bool FileStream::WriteBool(bool value) {
  const uint8_t byte = value ? 1 : 0;
  return WriteAll(&byte, 1);
}

int32_t FileStream::Write(const void* buffer, int32_t count) {
  if (m_handle < 0 || buffer == nullptr || count < 0) return -1;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(m_handle, bytes + done, static_cast<size_t>(count - done));
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes would repeat forever, so it counts as failure.
    if (put <= 0) return -1;
    done += static_cast<int32_t>(put);
  }
  m_position += done;
  return done;
}

bool FileStream::WriteAll(const void* buffer, int32_t count) {
  // An empty text still hands Write a buffer, so that it counts as written.
  static const uint8_t kNothing = 0;
  return Write(count == 0 ? &kNothing : buffer, count) == count;
}

void FileStream::Close() {
  if (m_handle >= 0) ::close(m_handle);
  // Reset even when nothing was open, so the getters answer 0 after any Close.
  m_handle = -1;
  m_length = 0;
  m_position = 0;
}
