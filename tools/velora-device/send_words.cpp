/*
 * Parses the numbers of `send` as whole words with std::from_chars, in decimal or, for some of
 * them, in 0x hex, and checks the ranges that the messages allow.
 */
#include "tools/velora-device/send_words.h"

#include <charconv>
#include <cstdint>

namespace velora::device {
namespace {

template <typename T>
std::optional<T> ParseWhole(std::string_view word, int base) {
  T value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // end must reach the end of the word, so "12x" fails. A value out of range for T is an error
  // too, so "4294967296" is no 32-bit UINT.
  if (word.empty() || error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// A digit must follow "0x". "0x" alone is read as decimal, which stops after the "0", and so it
// fails.
bool IsHex(std::string_view word) { return word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'); }

// from_chars refuses a sign for unsigned types, a '+' and spaces for all.
template <typename T>
std::optional<T> ParseUnsigned(std::string_view word) {
  if (IsHex(word)) return ParseWhole<T>(word.substr(2), 16);
  return ParseWhole<T>(word, 10);
}

}  // namespace

std::optional<UINT> ParseMessageNumber(std::string_view word) { return ParseUnsigned<UINT>(word); }

std::optional<WPARAM> ParseWParam(std::string_view word) { return ParseUnsigned<WPARAM>(word); }

std::optional<ULONG_PTR> ParseDataWord(std::string_view word) { return ParseUnsigned<ULONG_PTR>(word); }

std::optional<LPARAM> ParseLParam(std::string_view word) {
  if (IsHex(word)) {
    // Hex is read unsigned and then cast, so "0xFFFFFFFF" keeps all 32 bits and gives -1 where
    // LPARAM is 32 bits.
    const auto bits = ParseWhole<uintptr_t>(word.substr(2), 16);
    if (!bits) return std::nullopt;
    return static_cast<LPARAM>(*bits);
  }
  return ParseWhole<LPARAM>(word, 10);
}

std::optional<int> ParseCoordinate(std::string_view word) {
  const auto value = ParseWhole<int>(word, 10);
  // The range is that of a signed 16-bit coordinate.
  if (!value || *value < INT16_MIN || *value > INT16_MAX) return std::nullopt;
  return value;
}

std::optional<UINT> ParseKeyCode(std::string_view word) {
  const auto value = ParseWhole<UINT>(word, 10);
  // 0 and 255 are refused.
  if (!value || *value < 1 || *value > 254) return std::nullopt;
  return value;
}

}  // namespace velora::device
