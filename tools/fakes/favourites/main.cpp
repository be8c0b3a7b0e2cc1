// velora-favourites --device DIR ARGUMENT...: the phone's favourites program
// as the carousel starts it. It writes "favourites" and its arguments, each
// after a tab, to the launch journal and ends.
#include <cstring>
#include <iostream>
#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "platform/ce/text.h"

int main(int argc, char** argv) {
  ce::EndOnUncaught("velora-favourites", 1);
  if (argc < 3 || std::strcmp(argv[1], "--device") != 0) {
    std::cerr << "velora-favourites: usage: --device DIR ARGUMENT...\n";
    return 2;
  }
  ce::SetDeviceRoot(argv[2]);
  std::u16string line = u"favourites";
  for (int i = 3; i < argc; ++i) line += u"\t" + ce::EscapedOnOneLine(ce::Utf8ToUtf16(argv[i]));
  return ce::AppendJournalLine(line) ? 0 : 1;
}
