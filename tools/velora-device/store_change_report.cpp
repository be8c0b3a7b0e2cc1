/*
 * Turns a command-line word into a store name, and a store change's outcome into an exit code.
 * Every outcome except kDone also writes a line on err.
 */
#include "tools/velora-device/store_change_report.h"

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {

std::optional<std::u16string> StoreNameWord(const std::string& word) {
  // A word with a carriage return or line feed is refused before any conversion, so a printed name
  // always stays on one line.
  if (word.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  return ce::TryUtf8ToUtf16(word);
}

int ReportStoreChange(mapi::StoreChange change, const std::u16string& name, std::ostream& err) {
  switch (change) {
    case mapi::StoreChange::kDone: return kExitOk;
    case mapi::StoreChange::kAlreadyThere:
      return Fail(err, "a message store " + ce::Utf16ToUtf8(name) + " is already there");
    case mapi::StoreChange::kNotThere: return Fail(err, "no message store " + ce::Utf16ToUtf8(name));
    case mapi::StoreChange::kFailed: break;
  }
  // A change that failed leaves why as the thread's last error.
  return Fail(err, "cannot change the message stores" + StoreErrorReason(GetLastError()));
}

}  // namespace velora::device
