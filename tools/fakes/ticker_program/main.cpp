// The stand-in for both outside ticker programs: started by the shell with
// its device and a command line ("hidden", or an item's id), it writes
// "companion ticker-program COMMAND-LINE" to the journal and ends at once.
#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "platform/ce/text.h"

int main(int argc, char** argv) {
  ce::EndOnUncaught("velora-ticker-program", 1);
  if (argc < 3 || std::string(argv[1]) != "--device") return 2;
  ce::SetDeviceRoot(argv[2]);
  std::u16string line = u"companion ticker-program";
  for (int at = 3; at < argc; ++at) line += u" " + ce::Utf8ToUtf16(argv[at]);
  return ce::AppendJournalLine(line) ? 0 : 1;
}
