#include "tools/velora-device/watch_options.h"

#include <charconv>

namespace velora::device {
namespace {

// A year: far beyond any wait a script means, and far from where the wait's
// deadline would overflow the clock.
constexpr long kMaxWatchSeconds = 365L * 24 * 60 * 60;

std::optional<long> ParseCount(const std::string& text) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WatchOptions> ParseWatchOptions(const std::vector<std::string>& args, std::ostream& err,
                                              bool* explained) {
  *explained = false;
  WatchOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--count" || args[i] == "--timeout") && i + 1 < args.size()) {
      const auto number = ParseCount(args[i + 1]);
      if (!number) return std::nullopt;
      if (args[i] == "--timeout" && *number > kMaxWatchSeconds) {
        err << "velora-device: --timeout takes 1 to " << kMaxWatchSeconds << " seconds, not " << args[i + 1] << "\n";
        *explained = true;
        return std::nullopt;
      }
      (args[i] == "--count" ? options.count : options.timeout) = number;
      ++i;
    } else {
      options.words.push_back(args[i]);
    }
  }
  return options;
}

}  // namespace velora::device
