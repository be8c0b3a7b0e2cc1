/*
 * Records the call-log screen as a journal line carrying the filter in decimal.
 */
#include "platform/phone/call_log_screen.h"

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/format.h"

LONG PhoneShowCallLog(DWORD filter) {
  return ce::AppendJournalLine(ce::Format(u"screen call log %u", filter)) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}
