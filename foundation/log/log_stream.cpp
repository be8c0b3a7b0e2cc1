/*
 * Every kind of text is turned into UTF-16 code units and copied in through Append; numbers go
 * through std::to_chars into a small ASCII buffer first. The destructor runs when
 * intrusive_ptr_release drops the last reference. It copies the buffer into a string and hands it
 * to the manager's Dispatch.
 */
#include "foundation/log/log_stream.h"

#include <charconv>
#include <cstring>
#include <new>

#include "foundation/log/log.h"
#include "platform/ce/text.h"
#include "platform/lua/fast_alloc.h"

namespace Velora::Log {
namespace {

constexpr int32_t kFirstCapacity = 32;

}  // namespace

LogStream::LogStream(LogManager& manager, int32_t level, Velora::string channel)
    : manager_(manager), level_(level), channel_(std::move(channel)) {
  // A null from fast_malloc becomes bad_alloc, so a constructed stream always holds a buffer of
  // kFirstCapacity units.
  buffer_ = static_cast<char16_t*>(fast_malloc(kFirstCapacity * sizeof(char16_t)));
  if (buffer_ == nullptr) throw std::bad_alloc();
  capacity_ = kFirstCapacity;
}

LogStream::~LogStream() {
  // The copy into a string can throw; catching it keeps the exception inside the destructor, and
  // the buffer is freed either way.
  try {
    manager_.Dispatch(Velora::string(buffer_, size_), level_, channel_);
  } catch (const std::bad_alloc&) {
    // A line that cannot be copied out for lack of memory is lost.
  }
  fast_free(buffer_);
}

void LogStream::Append(const char16_t* units, size_t count) {
  if (size_ + static_cast<int64_t>(count) > capacity_ && capacity_ < kLongestLine) {
    int64_t wanted = capacity_;
    while (wanted < size_ + static_cast<int64_t>(count) && wanted < kLongestLine) wanted *= 2;
    const auto grown = static_cast<int32_t>(std::min<int64_t>(wanted, kLongestLine));
    auto* buffer = static_cast<char16_t*>(fast_realloc(buffer_, static_cast<size_t>(grown) * sizeof(char16_t)));
    if (buffer == nullptr) throw std::bad_alloc();
    buffer_ = buffer;
    capacity_ = grown;
  }
  const auto room = static_cast<size_t>(capacity_ - size_);
  // At the limit only what fits is kept and failed_ is set: with size 4,999,998 and 5 units
  // coming, 2 are kept.
  if (count > room) {
    failed_ = true;
    count = room;
  }
  std::memcpy(buffer_ + size_, units, count * sizeof(char16_t));
  size_ += static_cast<int32_t>(count);
}

void LogStream::AppendAscii(const char* text, size_t count) {
  char16_t units[32];
  for (size_t i = 0; i < count; ++i) units[i] = static_cast<unsigned char>(text[i]);
  Append(units, count);
}

void LogStream::AppendSigned(int64_t number) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  AppendAscii(digits, static_cast<size_t>(end - digits));
}

void LogStream::AppendUnsigned(uint64_t number) {
  char digits[32];
  // Digits are lowercase and carry no prefix, so after std::hex 255 is written ff.
  const auto end = std::to_chars(digits, digits + sizeof digits, number, hex_ ? 16 : 10).ptr;
  AppendAscii(digits, static_cast<size_t>(end - digits));
}

LogStream& LogStream::operator<<(const char16_t* text) {
  if (text != nullptr) Append(text, ce::TextLength(text));
  return *this;
}

LogStream& LogStream::operator<<(const Velora::string& text) {
  Append(text.c_str(), static_cast<size_t>(text.length()));
  return *this;
}

LogStream& LogStream::operator<<(const char* text) {
  if (text != nullptr) {
    const std::u16string units = ce::Utf8ToUtf16(text);
    Append(units.data(), units.size());
  }
  return *this;
}

LogStream& LogStream::operator<<(char16_t unit) {
  Append(&unit, 1);
  return *this;
}

LogStream& LogStream::operator<<(const void* handle) {
  char digits[32] = "0x";
  // Digits go after the "0x" already in the array, so a handle at 4096 shows as 0x1000.
  const auto end = std::to_chars(digits + 2, digits + sizeof digits, reinterpret_cast<uintptr_t>(handle), 16).ptr;
  AppendAscii(digits, static_cast<size_t>(end - digits));
  return *this;
}

LogStream& LogStream::operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
  if (manipulator == std::hex) hex_ = true;
  if (manipulator == std::dec) hex_ = false;
  return *this;
}

void intrusive_ptr_add_ref(LogStream* stream) { stream->references_.fetch_add(1, std::memory_order_relaxed); }

void intrusive_ptr_release(LogStream* stream) {
  if (stream->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete stream;
}

}  // namespace Velora::Log
