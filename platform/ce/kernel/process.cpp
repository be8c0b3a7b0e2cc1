#include "platform/ce/kernel/process.h"

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/last_error.h"

namespace {

constexpr LONG kWriteFault = 29;  // ERROR_WRITE_FAULT

}  // namespace

BOOL CreateProcessW(LPCWSTR program, LPCWSTR commandLine) {
  if (program == nullptr || program[0] == u'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string event = u"launch ";
  event += program;
  if (commandLine != nullptr && commandLine[0] != u'\0') {
    event += u' ';
    event += commandLine;
  }
  if (!ce::AppendJournalLine(event)) {
    SetLastError(kWriteFault);
    return FALSE;
  }
  return TRUE;
}
