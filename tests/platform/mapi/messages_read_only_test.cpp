// messages.db on a device root mounted read-only: every change of the stores
// and their messages is refused, and each refusal carries the write
// protection up to its caller (as the thread's last error or in the HRESULT),
// never a bare failure; what was there stays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/mapi/mapi.h"
#include "platform/mapi/message_stores.h"
#include "tests/platform/mapi/mapi_store_fixture.h"
#include "tests/support/read_only_view.h"

namespace messages_read_only_test {
namespace {

using mapi::StoreChange;

// A change and the error it carried up: the last error of a call that
// answers kFailed, the error of an HRESULT; ERROR_SUCCESS for a change done.
struct RefusedChange {
  const char* name;
  std::function<DWORD()> run;
};

DWORD LastErrorOf(StoreChange change) { return change == StoreChange::kFailed ? GetLastError() : ERROR_SUCCESS; }

DWORD ErrorOf(HRESULT result) {
  if (SUCCEEDED(result)) return ERROR_SUCCESS;
  const DWORD error = ce::Win32ErrorOf(result);
  return error == ERROR_SUCCESS ? static_cast<DWORD>(ERROR_GEN_FAILURE) : error;
}

class MessagesReadOnlyTest : public mapi::testing::MapiStoreTest {};

TEST_F(MessagesReadOnlyTest, EveryChangeCarriesTheWriteProtectionUp) {
  const EntryId message = mapi::testing::EntryIdOf(*mapi::testing::NewMessage(*inbox_, u"kept"));
  const EntryId messages[] = {message};
  std::unique_ptr<MapiStoresTable> table;
  ASSERT_EQ(session_->GetMsgStoresTable(table), S_OK);
  mapi::MessageStoreRow sms;
  ASSERT_EQ(table->QueryRow(sms), S_OK);
  ASSERT_EQ(sms.displayName, u"SMS");

  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ce::SetDeviceRoot(view.path());
  const std::vector<RefusedChange> changes = {
      {"AddMessageStore", [] { return LastErrorOf(mapi::AddMessageStore(u"Home")); }},
      {"RemoveMessageStore", [] { return LastErrorOf(mapi::RemoveMessageStore(u"Work")); }},
      {"DeleteMsgStore", [&] { return ErrorOf(session_->DeleteMsgStore(sms.entryId)); }},
      {"DeleteMessages", [&] { return ErrorOf(inbox_->DeleteMessages(messages)); }},
  };
  for (const RefusedChange& change : changes) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(change.run(), static_cast<DWORD>(ERROR_WRITE_PROTECT)) << change.name;
  }

  ce::SetDeviceRoot(device_.path());
  const auto stores = mapi::ReadMessageStores();
  ASSERT_TRUE(stores);
  std::vector<std::u16string> names;
  for (const auto& row : *stores) names.push_back(row.displayName);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"SMS", u"Work"}));
  boost::intrusive_ptr<IMessage> kept;
  ASSERT_EQ(sms_->OpenMessage(message, &kept), S_OK);
  std::vector<SPropValue> values;
  const ULONG tags[] = {PR_SUBJECT};
  ASSERT_EQ(kept->GetProps(tags, &values), S_OK);
  const auto* subject = std::get_if<std::u16string>(&values.at(0).value);
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(*subject, u"kept");
}

}  // namespace
}  // namespace messages_read_only_test
