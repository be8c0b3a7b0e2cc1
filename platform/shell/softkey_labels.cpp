/*
 * Publishes the two soft-key labels as the two-line run file "softkeys" and reads them back;
 * replacement and withdrawal of the file are left to the run-file helpers.
 */
#include "platform/shell/softkey_labels.h"

#include "platform/ce/files/run_file.h"
#include "platform/ce/text.h"

namespace shell {
namespace {

constexpr char kLabelsFile[] = "softkeys";

std::string OneLine(const std::u16string& label) {
  std::string line = ce::Utf16ToUtf8(label);
  for (char& c : line) {
    // This runs on the UTF-8 bytes, which is sound because a UTF-8 multibyte sequence never
    // contains CR or LF bytes.
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

}  // namespace

bool PublishSoftkeyLabels(const SoftkeyLabels& labels) {
  return ce::PublishRunFile(kLabelsFile, OneLine(labels.left) + '\n' + OneLine(labels.right) + '\n');
}

bool WithdrawSoftkeyLabels() { return ce::WithdrawRunFile(kLabelsFile); }

// "LEFT\nRIGHT\n"; nothing for anything else.
std::optional<SoftkeyLabels> ReadSoftkeyLabels() {
  const auto body = ce::ReadRunFile(kLabelsFile);
  // Exactly two newlines, the second as the last byte: "OK\nBack\n" gives "OK" and "Back", and
  // "\n\n" gives two empty labels, while "OK\n" or "A\nB\nC\n" give nullopt.
  if (!body || body->empty() || body->back() != '\n') return std::nullopt;
  const size_t first = body->find('\n');
  const size_t second = body->find('\n', first + 1);
  if (second != body->size() - 1) return std::nullopt;
  return SoftkeyLabels{ce::Utf8ToUtf16(body->substr(0, first)),
                       ce::Utf8ToUtf16(body->substr(first + 1, second - first - 1))};
}

}  // namespace shell
