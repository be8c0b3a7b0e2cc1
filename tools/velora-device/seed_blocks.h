// The sample device's readable seed files: blocks that each start with a
// "[KIND]" line and hold one "FIELD<TAB>VALUE" line per field. Lines starting
// with "#" and blank lines are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velora::device {

struct SeedBlock {
  std::string kind;
  std::vector<std::pair<std::string, std::string>> fields;
  int line = 0;  // of its "[KIND]" line
};

// nullopt, with the line number in the message, for a line that is neither a
// field of a block nor the start of one of `kinds`.
std::optional<std::vector<SeedBlock>> ParseSeedBlocks(std::string_view text, const std::vector<std::string>& kinds,
                                                      std::string* error);

}  // namespace velora::device
