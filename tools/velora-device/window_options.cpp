/*
 * Parses the words of window open into options, and formats the journal line the companion writes
 * for each message its window gets.
 */
#include "tools/velora-device/window_options.h"

#include "platform/ce/text.h"

namespace velora::device {
namespace {

// A name or text of a window: UTF-8, not empty, no line breaks or tabs.
std::optional<std::u16string> Word(const std::string& word) {
  if (word.empty() || word.find_first_of("\t\r\n") != std::string::npos) return std::nullopt;
  return ce::TryUtf8ToUtf16(word);
}

}  // namespace

std::optional<WindowOpenOptions> ParseWindowOpen(const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  WindowOpenOptions options;
  auto className = Word(words[0]);
  // Word guarantees a non-empty name, so [0] is in range; a leading dash is refused so that an
  // option is never taken for the class.
  if (!className || (*className)[0] == u'-') return std::nullopt;
  options.className = std::move(*className);
  for (size_t at = 1; at < words.size(); ++at) {
    const std::string& option = words[at];
    if (option == "--ignore-close") {
      options.ignoreClose = true;
      continue;
    }
    // Every option except --ignore-close takes the next word as its value, so a trailing option
    // without one, known or not, is refused here.
    if (at + 1 >= words.size()) return std::nullopt;
    const std::string& value = words[++at];
    if (option == "--owner") {
      // shell is the only owner accepted.
      if (value != "shell") return std::nullopt;
      options.ownerShell = true;
      continue;
    }
    auto text = Word(value);
    if (!text) return std::nullopt;
    if (option == "--title") {
      // A repeated --title or --module keeps the last value, while each --child is appended in
      // order.
      options.title = std::move(*text);
    } else if (option == "--module") {
      options.module = std::move(*text);
    } else if (option == "--child") {
      options.children.push_back(std::move(*text));
    } else {
      // An unknown option is refused only after its value word has been consumed and checked.
      return std::nullopt;
    }
  }
  return options;
}

std::u16string WindowJournalLine(const std::u16string& className, uint32_t message, uint64_t wParam, int64_t lParam,
                                 const std::optional<std::pair<uint64_t, std::u16string>>& copyData) {
  if (copyData) {
    // Senders often hand over a whole fixed-size buffer: its text ends at the
    // first terminator.
    const std::u16string& data = copyData->second;
    // Example: data "hi" followed by zeros gives the text hi; with no terminator, find returns
    // npos and the whole text is kept.
    return u"window " + className +
           ce::Utf8ToUtf16(" copydata " + std::to_string(wParam) + " " + std::to_string(copyData->first) + " ") +
           data.substr(0, data.find(u'\0'));
  }
  // Example: class Foo, message 16, wParam 0, lParam -1 gives "window Foo 16 0 -1".
  return u"window " + className +
         ce::Utf8ToUtf16(" " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
}

}  // namespace velora::device
