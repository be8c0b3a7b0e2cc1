/*
 * Builds velora-device's usage text. Each command's usage string is split into lines, and each
 * line's part before a tab is indented as a form, with the part after the tab padded out to column
 * 46.
 */
#include "tools/velora-device/usage_text.h"

namespace velora::device {
namespace {

// Forms are indented under the header; descriptions start at one column,
// below a form whose words reach it.
constexpr std::string_view kIndent = "  ";
constexpr size_t kDescriptionColumn = 46;

void AppendForm(std::string_view line, std::string& text) {
  const size_t tab = line.find('\t');
  std::string form = std::string(kIndent) + std::string(line.substr(0, tab));
  if (tab != std::string_view::npos) {
    // A form that reaches the column gets a line of its own, and its description starts the next
    // line at the column.
    if (form.size() >= kDescriptionColumn) {
      text += form + "\n";
      form.clear();
    }
    form.resize(kDescriptionColumn, ' ');
    form += line.substr(tab + 1);
  }
  text += form + "\n";
}

}  // namespace

std::string FormatUsage(std::span<const Command* const> commands) {
  std::string text = "usage: velora-device [--device DIR] COMMAND ...\n";
  for (const Command* command : commands) {
    for (std::string_view rest = command->usage; !rest.empty();) {
      const size_t end = rest.find('\n');
      AppendForm(rest.substr(0, end), text);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }
  return text + "The device root is --device DIR, else $VELORA_DEVICE, else ./device.\n";
}

}  // namespace velora::device
