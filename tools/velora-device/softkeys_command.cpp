/*
 * Prints the running shell's left and right soft-key labels as UTF-8, one per line. Any argument
 * is a usage error, and when ReadSoftkeyLabels yields nothing the command fails with kExitFailed.
 */
#include "platform/ce/text.h"
#include "platform/shell/softkey_labels.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

int RunSoftkeys(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "velora-device: softkeys takes no arguments\n" << UsageText();
    return kExitUsage;
  }
  const auto labels = shell::ReadSoftkeyLabels();
  if (!labels) {
    err << "velora-device: no shell has a menu bar\n";
    return kExitFailed;
  }
  out << ce::Utf16ToUtf8(labels->left) << "\n" << ce::Utf16ToUtf8(labels->right) << "\n";
  return kExitOk;
}

}  // namespace

const Command kSoftkeysCommand{
    "softkeys", "softkeys\tthe running shell's soft-key labels, left then right\n", RunSoftkeys};

}  // namespace velora::device
