// The --count and --timeout words of the commands that wait for events.
#pragma once

#include <optional>
#include <string>

namespace velora::device {

// A year: far beyond any wait a script means, and far from where the wait's
// deadline would overflow the clock.
constexpr long kMaxWatchSeconds = 365L * 24 * 60 * 60;

// A whole decimal word above 0.
std::optional<long> ParsePositive(const std::string& text);

}  // namespace velora::device
