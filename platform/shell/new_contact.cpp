/*
 * Showing the new-contact card means appending its line to the journal.
 */
#include "platform/shell/new_contact.h"

#include "platform/ce/files/journal.h"

namespace shell {

bool ShowNewContactCard() { return ce::AppendJournalLine(u"screen new contact"); }

}  // namespace shell
