/*
 * Helpers that open stores, folders and messages through the MAPI objects, plus the store
 * fixture's setup and teardown. Setup adds the SMS and Work stores before MAPIInitialize and
 * logon, then opens SMS by name and its receive folder. Teardown releases the folder, then the
 * store, then the session, and only then calls MAPIUninitialize.
 */
#include "tests/platform/mapi/mapi_store_fixture.h"

#include "platform/ce/errors.h"

namespace mapi::testing {

boost::intrusive_ptr<IMsgStore> OpenStoreNamed(MapiSession& session, const std::u16string& name) {
  boost::intrusive_ptr<IMsgStore> store;
  return SUCCEEDED(OpenMsgStoreNamed(session, name, &store)) ? store : nullptr;
}

boost::intrusive_ptr<IMAPIFolder> OpenFolder(IMsgStore& store, ULONG folderTag) {
  EntryId id;
  // A tag of 0 asks for the store's receive folder. Any other tag names a store property that
  // holds the folder's entry identifier, which is read and then opened.
  if (folderTag == 0) {
    if (FAILED(store.GetReceiveFolder(&id))) return nullptr;
  } else {
    std::vector<SPropValue> values;
    const ULONG tags[] = {folderTag};
    // A property the store lacks comes back as an error value rather than as a failed call, so
    // both must be checked.
    if (FAILED(store.GetProps(tags, &values)) || values[0].IsError()) return nullptr;
    id = std::get<std::vector<uint8_t>>(values[0].value);
  }
  boost::intrusive_ptr<IMAPIFolder> folder;
  return SUCCEEDED(store.OpenFolder(id, &folder)) ? folder : nullptr;
}

boost::intrusive_ptr<IMessage> NewMessage(IMAPIFolder& folder, const std::u16string& subject,
                                          const std::u16string& sender) {
  boost::intrusive_ptr<IMessage> message;
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(folder.CreateMessage(&message), S_OK);
  const SPropValue values[] = {{PR_SUBJECT, subject}, {PR_SENDER_NAME, sender}};
  EXPECT_EQ(message->SetProps(values), S_OK);
  return message;
}

EntryId EntryIdOf(IMessage& message) {
  std::vector<SPropValue> values;
  const ULONG tags[] = {PR_ENTRYID};
  EXPECT_EQ(message.GetProps(tags, &values), S_OK);
  return std::get<std::vector<uint8_t>>(values.at(0).value);
}

void MapiStoreTest::SetUp() {
  ASSERT_EQ(AddMessageStore(u"SMS"), StoreChange::kDone);
  ASSERT_EQ(AddMessageStore(u"Work", u"me@work.example"), StoreChange::kDone);
  ASSERT_EQ(MAPIInitialize(), S_OK);
  ASSERT_EQ(MAPILogonEx(session_), S_OK);
  sms_ = OpenStoreNamed(*session_, u"SMS");
  ASSERT_TRUE(sms_);
  inbox_ = OpenFolder(*sms_, 0);
  ASSERT_TRUE(inbox_);
}

void MapiStoreTest::TearDown() {
  inbox_.reset();
  sms_.reset();
  session_.reset();
  MAPIUninitialize();
}

}  // namespace mapi::testing
