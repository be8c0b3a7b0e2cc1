/*
 * Holds the out-of-line pieces of the test message store: a fake message's recipient table, the
 * full set of header values a test puts into a message, and the identifier of message seven.
 */
#include "tests/services/messaging/fake_message_store.h"

#include "platform/mapi/row_table.h"

namespace velora::testing {

HRESULT FakeMessage::GetRecipientTable(boost::intrusive_ptr<IMAPITable>* table) {
  // With no recipients set the call fails. Otherwise the rows are copied into the table now, and
  // each query answers all of them whatever columns or count it names.
  if (!recipients) return MAPI_E_NO_RECIPIENTS;
  *table = new mapi::RowTable({}, [rows = *recipients](const std::vector<ULONG>&, ULONG, bool, SRowSet* out) {
    *out = rows;
    return S_OK;
  });
  return S_OK;
}

std::vector<SPropValue> CompleteHeader() {
  return {{PR_ENTRYID, std::vector<uint8_t>{1}},
          {PR_SENDER_NAME, std::u16string(u"Ann")},
          {PR_SENDER_EMAIL_ADDRESS, std::u16string(u"+4930111")},
          {PR_SUBJECT, std::u16string(u"Hi")},
          {PR_MESSAGE_DELIVERY_TIME, FILETIME{133000000000000000}},
          {PR_CONTENT_LENGTH, LONG{10}},
          {PR_MESSAGE_SIZE, LONG{10}},
          {PR_MESSAGE_CLASS, std::u16string(u"IPM.SMStext")},
          {PR_MESSAGE_FLAGS, LONG{0}},
          {PR_MSG_STATUS, LONG{0}}};
}

Velora::database::MessageID MessageSeven() {
  const EntryId bytes = mapi::MakeEntryId({1, 2, 3, 4}, {mapi::EntryTarget::Kind::Message, 1, mapi::Folder::Inbox, 7});
  Velora::database::MessageID id;
  id.Init(static_cast<uint32_t>(bytes.size()), bytes.data());
  return id;
}

}  // namespace velora::testing
