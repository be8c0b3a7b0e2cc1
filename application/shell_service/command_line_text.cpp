/*
 * Wraps a text in quotation marks so that command-line splitting gives it back as exactly one
 * word.
 */
#include "application/shell_service/command_line_text.h"

namespace Velora::Services {

std::u16string QuotedWord(std::u16string_view text) {
  std::u16string word = u"\"";
  size_t backslashes = 0;
  for (const char16_t unit : text) {
    if (unit == u'\\') {
      ++backslashes;
      word += unit;
      continue;
    }
    // Backslashes already copied are written again before the escaped mark, so a\"b becomes
    // "a\\\"b", while backslashes before any other unit stay single.
    if (unit == u'"') {
      word.append(backslashes, u'\\');
      word += u"\\\"";
    } else {
      word += unit;
    }
    backslashes = 0;
  }
  // The closing mark is a quotation mark too.
  word.append(backslashes, u'\\');
  word += u'"';
  return word;
}

}  // namespace Velora::Services
