/*
 * Parses a count or timeout word with from_chars: digits to the end and above zero, else nullopt,
 * overflow included.
 */
#include "tools/velora-device/count_words.h"

#include <charconv>

namespace velora::device {

std::optional<long> ParsePositive(const std::string& text) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace velora::device
