// Texts that are plain decimal numbers, file names and typed words alike: the
// whole text must be the number, so that a text with anything else is none.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace ce {

template <class Number>
std::optional<Number> DecimalOf(std::string_view text) {
  Number number{};
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace ce
