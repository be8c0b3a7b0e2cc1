/*
 * Splits a wide command line into words by walking it one character at a time. It counts
 * backslashes until the next character decides whether they are halved before a quote or kept as
 * they are.
 */
#include "application/shell/command_line_words.h"

namespace Velora {

std::vector<std::wstring> SplitCommandLine(const std::wstring& text) {
  std::vector<std::wstring> words;
  std::wstring word;
  bool inWord = false;
  bool quoted = false;
  size_t backslashes = 0;
  for (const wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      inWord = true;
      continue;
    }
    if (c == L'"') {
      // For example, three backslashes and a quote give one backslash and a literal quote, while
      // two give one backslash and toggle quoting.
      word.append(backslashes / 2, L'\\');
      if (backslashes % 2 == 1) {
        word.push_back(L'"');
      } else {
        quoted = !quoted;
      }
      backslashes = 0;
      inWord = true;
      continue;
    }
    word.append(backslashes, L'\\');
    backslashes = 0;
    if ((c == L' ' || c == L'\t') && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    word.push_back(c);
    inWord = true;
  }
  word.append(backslashes, L'\\');
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace Velora
