/*
 * Takes --count and --timeout, with their numbers, out of a command's words and keeps the other
 * words, in order, in `words`. Any bad number gives nullopt, and only a timeout above
 * kMaxWatchSeconds also gets a printed explanation.
 */
#include "tools/velora-device/watch_options.h"

#include "tools/velora-device/count_words.h"

namespace velora::device {

std::optional<WatchOptions> ParseWatchOptions(const std::vector<std::string>& args, std::ostream* explainTo,
                                              bool* explained) {
  *explained = false;
  WatchOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    // A --count or --timeout given as the last word has no value, so it is kept as an ordinary
    // word.
    if ((args[i] == "--count" || args[i] == "--timeout") && i + 1 < args.size()) {
      const auto number = ParsePositive(args[i + 1]);
      if (!number) return std::nullopt;
      if (args[i] == "--timeout" && *number > kMaxWatchSeconds) {
        if (explainTo != nullptr) {
          *explainTo << "velora-device: --timeout takes 1 to " << kMaxWatchSeconds << " seconds, not " << args[i + 1]
                     << "\n";
          *explained = true;
        }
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
