// The options every watch command takes: --count N (stop after N reports) and
// --timeout SEC (give up after SEC seconds, at most a year), read out of the
// command's words.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

struct WatchOptions {
  std::optional<long> count;
  std::optional<long> timeout;
  std::vector<std::string> words;  // the command's other words, in order
};

// nullopt when an option's number is wrong: the caller answers usage then,
// with the usage text unless `explained` says a line for an out-of-range
// timeout is already written to `explainTo` (a caller without one gives the
// usage alone).
std::optional<WatchOptions> ParseWatchOptions(const std::vector<std::string>& args, std::ostream* explainTo,
                                              bool* explained);

}  // namespace velora::device
