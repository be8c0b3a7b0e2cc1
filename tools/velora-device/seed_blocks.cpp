/*
 * Splits a seed text into blocks of tab-separated fields, each block opened by a bracketed kind,
 * and stops at the first line that fits neither form.
 */
#include "tools/velora-device/seed_blocks.h"

#include <algorithm>

namespace velora::device {
namespace {

// "expected [store], [message] or FIELD<TAB>VALUE".
std::string Expected(const std::vector<std::string>& kinds) {
  std::string text = "expected ";
  // Only the first kind is matched by address, and every later kind gets a comma before it:
  // {"store", "message"} gives "expected [store], [message] or FIELD<TAB>VALUE".
  for (const std::string& kind : kinds) text += (&kind == &kinds.front() ? "[" : ", [") + kind + "]";
  return text + " or FIELD<TAB>VALUE";
}

}  // namespace

std::optional<std::vector<SeedBlock>> ParseSeedBlocks(std::string_view text, const std::vector<std::string>& kinds,
                                                      std::string* error) {
  std::vector<SeedBlock> blocks;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // A bracketed line of an unknown kind, or "[]", is not refused here but falls through and is
    // read as a field.
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      const std::string kind(line.substr(1, line.size() - 2));
      if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
        // The block keeps the number of its "[KIND]" line.
        blocks.push_back({kind, {}, lineNumber});
        continue;
      }
    }
    const size_t tab = line.find('\t');
    // A field needs a block before it and a non-empty name. The value after the first tab may be
    // empty and keeps any later tabs.
    if (blocks.empty() || tab == std::string_view::npos || tab == 0) {
      *error = "line " + std::to_string(lineNumber) + ": " + Expected(kinds);
      return std::nullopt;
    }
    blocks.back().fields.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return blocks;
}

}  // namespace velora::device
