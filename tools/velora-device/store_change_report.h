// What the commands that add or remove message stores share: the name as a
// word of the command line, and how the outcome is told (exit 0, or exit 1
// with a line saying why).
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/mapi/message_stores.h"

namespace velora::device {

// A name is printed one a line, so it holds no line break; nullopt for one
// that does or is no UTF-8.
std::optional<std::u16string> StoreNameWord(const std::string& word);

// For kFailed, the reason is the thread's last error, as the change left it.
int ReportStoreChange(mapi::StoreChange change, const std::u16string& name, std::ostream& err);

}  // namespace velora::device
