#include "platform/shell/shortcut.h"

#include <fstream>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"

namespace shell {
namespace {

constexpr size_t kMaxShortcutBytes = 4096;  // the phone's shell reads no more

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' || text.back() == u'\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::optional<Shortcut> ParseShortcut(std::u16string_view text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') ++digits;
  if (digits == 0 || digits == text.size() || text[digits] != u'#') return std::nullopt;
  std::u16string_view command = text.substr(digits + 1);
  Shortcut shortcut;
  const size_t question = command.rfind(u'?');
  if (question != std::u16string_view::npos) {
    shortcut.picture = Trimmed(command.substr(question + 1));
    command = command.substr(0, question);
  }
  command = Trimmed(command);
  std::u16string_view rest;
  if (!command.empty() && command.front() == u'"') {
    const size_t close = command.find(u'"', 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    shortcut.target = command.substr(1, close - 1);
    rest = command.substr(close + 1);
  } else {
    const size_t blank = command.find(u' ');
    shortcut.target = command.substr(0, blank);
    rest = blank == std::u16string_view::npos ? std::u16string_view{} : command.substr(blank);
  }
  if (shortcut.target.empty()) return std::nullopt;
  shortcut.arguments = Trimmed(rest);
  return shortcut;
}

std::u16string ShortcutText(const Shortcut& shortcut) {
  std::u16string command = u"\"" + shortcut.target + u"\"";
  if (!shortcut.arguments.empty()) command += u" " + shortcut.arguments;
  std::u16string text = ce::Utf8ToUtf16(std::to_string(command.size())) + u"#" + command;
  if (!shortcut.picture.empty()) text += u"?" + shortcut.picture;
  return text;
}

bool IsShortcutPath(std::u16string_view cePath) {
  return cePath.size() >= 4 && ce::EqualsIgnoringAsciiCase(cePath.substr(cePath.size() - 4), u".lnk");
}

std::optional<Shortcut> ReadShortcut(std::u16string_view cePath) {
  const auto host = ce::MapPath(cePath);
  if (!host) return std::nullopt;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(kMaxShortcutBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  const auto text = ce::TryUtf8ToUtf16(bytes.substr(0, bytes.find('\n')));
  if (!text) return std::nullopt;
  return ParseShortcut(*text);
}

bool WriteShortcut(std::u16string_view cePath, const Shortcut& shortcut) {
  const auto host = ce::MapPath(cePath);
  if (!host) return false;
  std::ofstream out(*host, std::ios::binary | std::ios::trunc);
  out << ce::Utf16ToUtf8(ShortcutText(shortcut));
  return static_cast<bool>(out.flush());
}

}  // namespace shell
