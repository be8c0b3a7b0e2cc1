#include "platform/shell/app_notification.h"

#include <string>

#include "platform/ce/files/journal.h"
#include "platform/ce/text.h"

namespace shell {

bool HandleAppNotification(LPARAM lParam, BOOL flag, const char16_t* registration) {
  std::string line = "notification " + std::to_string(lParam) + " " + std::to_string(flag);
  if (registration != nullptr) line += " " + ce::Utf16ToUtf8(registration);
  return ce::AppendJournalLine(ce::Utf8ToUtf16(line));
}

}  // namespace shell
