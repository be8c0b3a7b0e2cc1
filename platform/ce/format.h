// The system's one printf formatter: UTF-16 output with the phone's meaning
// of every conversion (%s is UTF-16 text, %ld is 32 bits, %p is upper-case
// hex). Arguments carry their type, so a conversion that does not fit its
// argument shows up in the output instead of reading the wrong bytes.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ce {

// One formatting argument. Text arguments refer to the caller's characters,
// so a FormatArg must not outlive the text it was made from.
class FormatArg {
 public:
  enum class Kind : uint8_t { kSigned, kUnsigned, kReal, kText16, kText8, kPointer };

  // size() of text given as a NUL-terminated pointer.
  static constexpr size_t kTerminated = SIZE_MAX;

  template <std::integral T>
  FormatArg(T value) noexcept
      : kind_(std::is_signed_v<T> ? Kind::kSigned : Kind::kUnsigned),
        bits_(std::is_signed_v<T> ? static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value)) {
  }

  template <class E>
  requires std::is_enum_v<E> FormatArg(E value)
  noexcept : FormatArg(static_cast<std::underlying_type_t<E>>(value)) {}

  template <std::floating_point T>
  FormatArg(T value) noexcept : kind_(Kind::kReal), real_(static_cast<double>(value)) {}

  // char16_t pointers are UTF-16 text, char and char8_t pointers UTF-8 text,
  // every other object pointer an address for %p.
  template <class T>
  requires std::is_object_v<T> || std::is_void_v<T> FormatArg(T* pointer)
  noexcept
      : kind_(KindOfPointer<std::remove_cv_t<T>>()),
        ref_{const_cast<const void*>(static_cast<const volatile void*>(pointer)), kTerminated} {}

  // A null pointer is null text ("(null)" for %s, zero for %p).
  FormatArg(std::nullptr_t) noexcept : kind_(Kind::kText16), ref_{nullptr, kTerminated} {}

  FormatArg(std::u16string_view text) noexcept : kind_(Kind::kText16), ref_{text.data(), text.size()} {}
  FormatArg(const std::u16string& text) noexcept : FormatArg(std::u16string_view(text)) {}
  FormatArg(std::string_view text) noexcept : kind_(Kind::kText8), ref_{text.data(), text.size()} {}
  FormatArg(const std::string& text) noexcept : FormatArg(std::string_view(text)) {}

  Kind kind() const { return kind_; }
  // Integers: the value sign-extended (signed kinds) or zero-extended to 64 bits.
  uint64_t bits() const { return bits_; }
  double real() const { return real_; }
  // Text and pointers: the first character or the address; text length or kTerminated.
  const void* address() const { return ref_.address; }
  size_t size() const { return ref_.size; }

 private:
  struct Ref {
    const void* address;
    size_t size;
  };

  template <class T>
  static constexpr Kind KindOfPointer() {
    if constexpr (std::is_same_v<T, char16_t>) {
      return Kind::kText16;
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, char8_t>) {
      return Kind::kText8;
    } else {
      return Kind::kPointer;
    }
  }

  Kind kind_;
  union {
    uint64_t bits_;
    double real_;
    Ref ref_;
  };
};

// Formats `format` with `args`; a null format gives an empty text.
std::u16string FormatArgs(const char16_t* format, std::span<const FormatArg> args);

template <class... A>
requires(std::convertible_to<const A&, FormatArg>&&...) std::u16string
    Format(const char16_t* format, const A&... args) {
  const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
  return FormatArgs(format, list);
}

// The phone's _vsnwprintf: writes at most `count` units. A shorter result is
// terminated and its length returned; one of exactly `count` units is written
// without terminator and `count` returned; a longer one is cut to `count`
// units, left unterminated, and -1 returned.
int FormatCounted(char16_t* buffer, size_t count, const char16_t* format, std::span<const FormatArg> args);

// Only for arguments that are FormatArgs, so that a span or vector of them
// reaches the form above.
template <class... A>
requires(std::convertible_to<const A&, FormatArg>&&...) int FormatCounted(char16_t* buffer, size_t count,
                                                                          const char16_t* format, const A&... args) {
  const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
  return FormatCounted(buffer, count, format, std::span<const FormatArg>(list));
}

}  // namespace ce
