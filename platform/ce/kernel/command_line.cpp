/*
 * Splits a command line in one pass, tracking whether the scanner is inside quotes and whether a
 * word has begun.
 */
#include "platform/ce/kernel/command_line.h"

namespace ce {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> words;
  std::u16string word;
  bool inWord = false;
  bool quoted = false;
  for (size_t at = 0; at < line.size();) {
    const char16_t c = line[at];
    if (!quoted && (c == u' ' || c == u'\t')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++at;
      continue;
    }
    // Set before quotes are handled, so a bare pair of quotes still yields an empty word.
    inWord = true;
    if (c == u'\\') {
      size_t slashes = 0;
      while (at < line.size() && line[at] == u'\\') ++slashes, ++at;
      // Example: three backslashes then a quote give one backslash and a literal quote; two give
      // one backslash and leave the quote for the next pass to toggle quoting.
      if (at < line.size() && line[at] == u'"') {
        word.append(slashes / 2, u'\\');
        if (slashes % 2 == 1) {
          word.push_back(u'"');
          ++at;
        }
      } else {
        word.append(slashes, u'\\');
      }
      continue;
    }
    if (c == u'"') {
      if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
        word.push_back(u'"');
        at += 2;
        continue;
      }
      quoted = !quoted;
      ++at;
      continue;
    }
    word.push_back(c);
    ++at;
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace ce
