// One log line being written. It is built in a buffer of its own (32 code
// units at first, doubling, at most 5,000,000; what goes beyond is dropped)
// and dispatched when its last reference goes.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <ios>
#include <type_traits>

#include "foundation/strings/bstring.h"

namespace Velora::Log {

class LogManager;

class LogStream {
 public:
  static constexpr int32_t kLongestLine = 5'000'000;

  LogStream(LogManager& manager, int32_t level, Velora::string channel);
  ~LogStream();
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;

  LogStream& operator<<(const char16_t* text);
  LogStream& operator<<(const Velora::string& text);
  // 8-bit text is taken as UTF-8.
  LogStream& operator<<(const char* text);
  LogStream& operator<<(char16_t unit);
  // Handles and other pointers, in hexadecimal.
  LogStream& operator<<(const void* handle);
  // std::hex and std::dec choose the base of the numbers that follow.
  LogStream& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

  // In hexadecimal a negative number is written in its own type's width, as
  // a standard stream does: a 32-bit -1 is ffffffff, a 64-bit one sixteen fs.
  template <std::integral T>
  requires(!std::same_as<T, char16_t> && !std::same_as<T, char> && !std::same_as<T, bool>) LogStream& operator<<(
      T number) {
    if constexpr (std::is_signed_v<T>) {
      if (hex_) {
        AppendUnsigned(static_cast<std::make_unsigned_t<T>>(number));
      } else {
        AppendSigned(static_cast<int64_t>(number));
      }
    } else {
      AppendUnsigned(static_cast<uint64_t>(number));
    }
    return *this;
  }

  // True once a line has hit the length limit.
  bool failed() const { return failed_; }

 private:
  friend void intrusive_ptr_add_ref(LogStream* stream);
  friend void intrusive_ptr_release(LogStream* stream);

  void Append(const char16_t* units, size_t count);
  void AppendAscii(const char* text, size_t count);
  // Decimal only: a signed number in hexadecimal is written unsigned.
  void AppendSigned(int64_t number);
  void AppendUnsigned(uint64_t number);

  std::atomic<int32_t> references_{0};
  LogManager& manager_;
  int32_t level_;
  Velora::string channel_;
  char16_t* buffer_ = nullptr;
  int32_t size_ = 0;
  int32_t capacity_ = 0;
  bool hex_ = false;
  bool failed_ = false;
};

}  // namespace Velora::Log
