#include "platform/ce/files/journal.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

int RunJournal(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "velora-device: journal takes no arguments\n" << UsageText();
    return kExitUsage;
  }
  const auto lines = ce::ReadJournalLines();
  if (!lines) {
    err << "velora-device: cannot read the launch journal\n";
    return kExitFailed;
  }
  for (const std::string& line : *lines) out << line << "\n";
  return kExitOk;
}

}  // namespace

const Command kJournalCommand{"journal", "journal\twhat the phone did outside the shell, oldest first\n", RunJournal};

}  // namespace velora::device
