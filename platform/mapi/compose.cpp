/*
 * Turns a compose request into one journal line. It adds the kind, the bracketed account and the
 * To text, in that order, and adds each only when it is present.
 */
#include "platform/mapi/compose.h"

#include <string>
#include <string_view>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"

namespace {

// A null pointer reads as empty text, so a missing field is skipped just like an empty one.
std::u16string_view TextOf(LPCWSTR text) { return text != nullptr ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

HRESULT MailComposeMessage(const MAILCOMPOSEMESSAGEINFO* info) {
  if (info == nullptr) return E_INVALIDARG;
  std::u16string line = u"compose";
  const std::u16string_view messageClass = TextOf(info->pszMessageClass);
  // Plain e-mail (IPM.Note) and an empty class add nothing; IPM.MMS with account MMS and no To
  // gives "compose IPM.MMS [MMS]".
  if (messageClass == u"IPM.SMSText") {
    line += u" sms";
  } else if (!messageClass.empty() && messageClass != u"IPM.Note") {
    line += u' ';
    line += messageClass;
  }
  if (const auto account = TextOf(info->pszAccount); !account.empty()) {
    line += u" [";
    line += account;
    line += u']';
  }
  if (const auto to = TextOf(info->pszTo); !to.empty()) {
    line += u' ';
    line += to;
  }
  return ce::AppendJournalLine(line) ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}
