/*
 * Writes "save number" and the number to the journal; owner goes unused.
 */
#include "platform/pim/save_number.h"

#include <string>

#include "platform/ce/files/journal.h"

namespace pim {

void SaveNumberToContact(HWND, std::u16string_view number) {
  ce::AppendJournalLine(u"save number " + std::u16string(number));
}

}  // namespace pim
