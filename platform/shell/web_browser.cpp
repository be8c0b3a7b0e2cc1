#include "platform/shell/web_browser.h"

#include <string>

#include "platform/ce/files/journal.h"

namespace shell {

bool BrowseTo(std::u16string_view address) { return ce::AppendJournalLine(u"browse " + std::u16string(address)); }

}  // namespace shell
