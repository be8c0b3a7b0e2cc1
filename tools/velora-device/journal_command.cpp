/*
 * Runs the journal command: it reads the launch journal's lines and prints each one on its own
 * line to out, or fails with one line saying why the journal could not be read.
 */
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
    // When the journal names a trouble of its own for this error, that trouble is said instead of
    // the errno's reason.
    const std::string trouble = ce::JournalReadTrouble(error);
    return Fail(err, "cannot read the launch journal" + (trouble.empty() ? ErrnoReason(error) : ": " + trouble));
  }
  for (const std::string& line : *lines) out << line << "\n";
  return kExitOk;
}

}  // namespace

const Command kJournalCommand{"journal", "journal\twhat the phone did outside the shell, oldest first\n", RunJournal};

}  // namespace velora::device
