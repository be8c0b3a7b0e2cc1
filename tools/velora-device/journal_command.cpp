#include <cerrno>

#include "platform/ce/files/journal.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

int RunJournal(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "velora-device: journal takes no arguments\n" << UsageText();
    return kExitUsage;
  }
  int error = 0;
  const auto lines = ce::ReadJournalLines(&error);
  if (!lines) {
    // The lock is held for a write of a line, so one held this long is a
    // writer's that was stopped.
    const std::string why = error == EWOULDBLOCK ? ": a program stopped while it wrote it still holds it"
                                                 : ErrnoReason(error);
    err << "velora-device: cannot read the launch journal" << why << "\n";
    return kExitFailed;
  }
  for (const std::string& line : *lines) out << line << "\n";
  return kExitOk;
}

}  // namespace

const Command kJournalCommand{"journal", "journal\twhat the phone did outside the shell, oldest first\n", RunJournal};

}  // namespace velora::device
