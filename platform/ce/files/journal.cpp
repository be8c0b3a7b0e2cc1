#include "platform/ce/files/journal.h"

#include <cerrno>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/file_trouble.h"
#include "platform/ce/files/line_file.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

std::filesystem::path JournalPath() { return RunDirectory() / "journal"; }

}  // namespace

bool AppendJournalLine(std::u16string_view event) {
  std::string line = Utf16ToUtf8(event);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (!MakePrivateFolder(RunDirectory())) return false;
  int error = 0;
  if (AppendLineKeepingNewest(JournalPath(), line, kJournalLimit, &error)) return true;
  // A journal that is a link, a FIFO or a folder takes no line (its events
  // would land elsewhere, or the writer would wait), nor one whose lock
  // another program holds past the wait: the line names what stands there,
  // or what is known of that program, as `journal` does.
  if (error == EWOULDBLOCK) {
    TellFileTroubleOnce(JournalPath(), "takes no journal line: " + HeldLockReason(JournalPath(), true), 0);
  } else {
    TellFileTroubleOnce(JournalPath(), "takes no journal line", error);
  }
  errno = error;
  return false;
}

std::optional<std::vector<std::string>> ReadJournalLines(int* error) { return ReadFileLines(JournalPath(), error); }

std::string JournalReadTrouble(int error) {
  return error == EWOULDBLOCK ? HeldLockReason(JournalPath(), false) : RefusedFileReason(JournalPath(), error);
}

}  // namespace ce
