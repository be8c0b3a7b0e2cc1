/*
 * Reads and writes the phone's one-line shortcut format. ParseShortcut drops the digit count and
 * "#", splits off a trailing "?PICTURE" at the last question mark, then takes a quoted or
 * blank-ended target and trims the rest into arguments. ShortcutText writes the same layout back
 * with the target always quoted and the count recomputed. ReadShortcut maps the CE path to a host
 * path and parses only the file's first line, and WriteShortcut replaces the whole file.
 */
#include "platform/shell/shortcut.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <string>

#include "platform/ce/files/paths.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/text.h"

namespace shell {
namespace {

constexpr size_t kMaxShortcutBytes = 4096;  // the phone's shell reads no more

// Leading blanks are spaces and tabs only, while trailing ones also include CR and LF, so a line
// ending never reaches the picture, target or arguments.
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
  // Digits must be followed by "#": "12#x" passes, while "#x", "12" and "12x" do not; the count's
  // value is never compared with the length.
  if (digits == 0 || digits == text.size() || text[digits] != u'#') return std::nullopt;
  std::u16string_view command = text.substr(digits + 1);
  Shortcut shortcut;
  // Only the last "?" starts the picture: `9#"a?b" c?p.png` gives picture "p.png" and command
  // `"a?b" c`.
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
    // For `"A B" x` the closing quote is at 4, so the target is "A B" and the rest " x".
    shortcut.target = command.substr(1, close - 1);
    rest = command.substr(close + 1);
  } else {
    const size_t blank = command.find(u' ');
    // Unquoted, the target runs to the first space: `a.exe -x` gives "a.exe" and rest " -x"; with
    // no space the whole command is the target and there are no arguments.
    shortcut.target = command.substr(0, blank);
    rest = blank == std::u16string_view::npos ? std::u16string_view{} : command.substr(blank);
  }
  // Rejects `2#""` and a command that was all blanks.
  if (shortcut.target.empty()) return std::nullopt;
  shortcut.arguments = Trimmed(rest);
  return shortcut;
}

std::u16string ShortcutText(const Shortcut& shortcut) {
  std::u16string command = u"\"" + shortcut.target + u"\"";
  if (!shortcut.arguments.empty()) command += u" " + shortcut.arguments;
  // The count covers the quoted target and arguments in UTF-16 units, not the picture: target
  // "a.exe" with arguments "-x" gives `10#"a.exe" -x`.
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
  // Read straight into an unfilled buffer: the icon thread reads one
  // shortcut per icon, and a stream's set-up costs more than the read.
  const int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char bytes[kMaxShortcutBytes];
  size_t length = 0;
  // Reads until the 4096-byte buffer is full or a read returns short, so a longer file is cut at
  // 4096 bytes.
  while (length < sizeof bytes) {
    const size_t wanted = sizeof bytes - length;
    const ssize_t n = read(fd, bytes + length, wanted);
    // A read interrupted by a signal is retried rather than ending the file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or a folder or an error: what was read counts
    length += static_cast<size_t>(n);
    // A file gives less than asked only at its end.
    if (static_cast<size_t>(n) < wanted) break;
  }
  close(fd);
  const std::string_view content(bytes, length);
  // Only bytes before the first newline are converted, or the whole buffer when there is none;
  // bytes that are not valid UTF-8 make the file no shortcut.
  const auto text = ce::TryUtf8ToUtf16(content.substr(0, content.find('\n')));
  if (!text) return std::nullopt;
  return ParseShortcut(*text);
}

bool WriteShortcut(std::u16string_view cePath, const Shortcut& shortcut) {
  const auto host = ce::MapPath(cePath);
  // A CE path that MapPath cannot map is reported as ENOENT.
  if (!host) {
    errno = ENOENT;
    return false;
  }
  const std::string text = ce::Utf16ToUtf8(ShortcutText(shortcut));
  errno = ce::ReplaceFileContents(*host, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return errno == 0;
}

}  // namespace shell
