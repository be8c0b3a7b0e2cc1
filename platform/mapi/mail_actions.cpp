/*
 * Each action writes one journal line that names a message by the decimal number its entry
 * identifier carries. A failed write becomes ERROR_WRITE_FAULT as an HRESULT.
 */
#include "platform/mapi/mail_actions.h"

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/text.h"
#include "platform/mapi/entry_ids.h"

namespace {

HRESULT Journal(const std::u16string& line) {
  return ce::AppendJournalLine(line) ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

// The message's number, or empty for bytes that name no message.
std::u16string MessageNumber(std::span<const uint8_t> entryId) {
  // Store and folder identifiers also give empty text, since only kind Message carries a message
  // number; message 12 gives "12".
  const auto target = mapi::ReadEntryId(entryId);
  if (!target || target->kind != mapi::EntryTarget::Kind::Message) return {};
  return ce::Utf8ToUtf16(std::to_string(target->message));
}

}  // namespace

HRESULT MailDisplayMessage(std::span<const uint8_t> entryId) {
  const std::u16string number = MessageNumber(entryId);
  if (number.empty()) return E_INVALIDARG;
  return Journal(u"display " + number);
}

HRESULT MailSyncMessages(LPCWSTR account, DWORD) {
  // The account text is copied as given; an empty account still writes a line.
  if (account == nullptr) return E_INVALIDARG;
  return Journal(u"sync " + std::u16string(account));
}

HRESULT MmsClientForwardMessage(std::span<const uint8_t> entryId) {
  const std::u16string number = MessageNumber(entryId);
  if (number.empty()) return E_INVALIDARG;
  return Journal(u"mms forward " + number);
}
