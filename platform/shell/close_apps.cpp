/*
 * Writes the memory request as a journal line, so 4096 bytes gives "close apps 4096", and turns a
 * failed write into ERROR_WRITE_FAULT.
 */
#include "platform/shell/close_apps.h"

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/format.h"

HRESULT SHCloseApps(DWORD bytesNeeded) {
  return ce::AppendJournalLine(ce::Format(u"close apps %u", bytesNeeded)) ? S_OK
                                                                          : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}
