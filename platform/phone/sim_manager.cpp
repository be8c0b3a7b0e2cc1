/*
 * Starts the SIM manager by journaling a launch line that names its program.
 */
#include "platform/phone/sim_manager.h"

#include <string>

#include "platform/ce/files/journal.h"

namespace phone {

bool StartSimManager() { return ce::AppendJournalLine(std::u16string(u"launch ") + kSimManagerProgram); }

}  // namespace phone
