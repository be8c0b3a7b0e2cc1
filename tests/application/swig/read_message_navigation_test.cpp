// A script listening to the shell service's OnNavigateTo, as a page script
// does, hears that the user goes to read a message that the messaging
// module shows: an e-mail as EmailReadMessage, an SMS as
// MessagingReadMessage, each before the messaging program shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/swig/core_module.h"
#include "platform/ce/files/journal.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/message_writes.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace {

class ReadMessageNavigationTest : public velora::testing::UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone);
    ASSERT_EQ(mapi::AddMessageStore(u"Work", u"me@work.example"), mapi::StoreChange::kDone);
    luaopen_core(script_.L);
    lua_pushcfunction(script_.L, luaopen_messaging_svc);
    ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
  }
  void TearDown() override {
    script_.Close();
    UiDispatcherTest::TearDown();
  }

  // The message's number in messages.db.
  static int64_t DeliverTo(const std::u16string& store, const char16_t* messageClass) {
    int64_t row = 0;
    const auto stores = mapi::ReadMessageStores();
    for (const auto& stored : stores.value()) {
      if (stored.displayName == store) row = stored.row;
    }
    mapi::ArrivingMessage arriving;
    arriving.props = {{PR_MESSAGE_CLASS, std::u16string(messageClass)},
                      {PR_SENDER_NAME, std::u16string(u"Ann")},
                      {PR_SENDER_EMAIL_ADDRESS, std::u16string(u"ann@example.invalid")},
                      {PR_SUBJECT, std::u16string(u"Hi")}};
    return mapi::DeliverMessage(row, mapi::Folder::Inbox, arriving).value_or(0);
  }

  velora::testing::TempDeviceRoot device_;
  velora::testing::LuaScript script_;
};

TEST_F(ReadMessageNavigationTest, AScriptHearsWhichReadingScreenOpensBeforeTheMessageShows) {
  const int64_t mail = DeliverTo(u"Work", u"IPM.Note");
  const int64_t sms = DeliverTo(u"SMS", u"IPM.SMStext");
  ASSERT_NE(mail, 0);
  ASSERT_NE(sms, 0);
  // The journal's length when each location is heard shows the order.
  struct JournalLength {
    static int Lines(lua_State* L) {
      lua_pushnumber(L, static_cast<lua_Number>(ce::ReadJournalLines().value_or(std::vector<std::string>{}).size()));
      return 1;
    }
  };
  lua_register(script_.L, "JournalLines", &JournalLength::Lines);
  script_.Run(R"(
    heard = {}
    function note(location) heard[#heard + 1] = location .. '@' .. JournalLines() end
    Shell_GetOnNavigateTo():Connect(note)
    MailDatabase('Work', nil):Select(nil, nil):GetItem(0):ShowMessageInShell()
    MailDatabase('SMS', nil):Select(nil, nil):GetItem(0):ShowMessageInShell()
    Shell_GetOnNavigateTo():Disconnect(note)
  )");
  // EmailReadMessage, then MessagingReadMessage.
  EXPECT_EQ(script_.Eval("table.concat(heard, ',')"), "14@0,18@1");
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"display " + std::to_string(mail), "display " + std::to_string(sms)}));
}

}  // namespace
