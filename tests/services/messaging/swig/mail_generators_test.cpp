// The list generators of "messaging_svc" as scripts drive them: library
// generators over live mail results and accounts, and a script-made
// sequential generator whose listener makes the rows from a movie library.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ce/time/clock.h"
#include "platform/mapi/change_delivery.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/message_writes.h"
#include "services/contacts/poom_database.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "swig/runtime/binding_values.h"
#include "tests/services/messaging/mail_store_fixture.h"
#include "tests/services/messaging/swig/messaging_script_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/nuvex/engine_fixture.h"
#include "tests/support/nuvex/fake_list_host.h"

namespace {

using velora::testing::MessagingScriptTest;

// `generator` shows `result`, the live SMS Inbox, which the script then drops.
class MailGeneratorTest : public MessagingScriptTest {
 protected:
  // Collecting twice after dropping `result` means the tests below read a result that only the
  // generator still refers to.
  void ShowInbox() {
    script_.Run(
        "sms = MailDatabase('SMS', nil)\n"
        "result = sms:Select(nil, nil)\n"
        "generator = LibraryGeneratorMailMessage(result, nil, '', -1)\n"
        "result = nil collectgarbage() collectgarbage()");
  }
};

// The dropped result still takes deliveries: after "second" arrives, the count is 2 and item 1 is
// "second".
TEST_F(MailGeneratorTest, AResultTheScriptDroppedLivesOnInItsGenerator) {
  FromAnn(1, u"first");
  ShowInbox();
  EXPECT_EQ(script_.Eval("generator:GetData(0):GetSubject()"), "first");
  FromAnn(2, u"second");
  PassFetchDelay();
  EXPECT_EQ(script_.Eval("generator.Collection:GetCount()"), "2");
  EXPECT_EQ(script_.Eval("generator:GetCollectionSwig():GetItem(1):GetSubject()"), "second");
}

// Run under the address sanitizer too: the held message must stay a live object.
TEST_F(MailGeneratorTest, AMessageReadThroughTheGeneratorOutlivesItsPlace) {
  // The generator's collection empties once the message is moved. After a collection, the held
  // message still gives "first Ann".
  const int64_t number = FromAnn(1, u"first");
  ShowInbox();
  script_.Run("held = generator:GetData(0)");
  ASSERT_TRUE(mapi::MoveMessage(number, mapi::Folder::DeletedItems));
  PassFetchDelay();
  ASSERT_EQ(script_.Eval("generator.Collection:GetCount()"), "0");
  script_.Run("collectgarbage()");
  EXPECT_EQ(script_.Eval("held:GetSubject() .. ' ' .. held:GetSender()"), "first Ann");
}

// Assigning `generator.Collection` replaces the result it shows; the new selection wants sender
// "Nobody", so the count is 0. The account generator's first row is the fixture's "Work".
TEST_F(MailGeneratorTest, TheCollectionAttributeSwitchesTheGeneratorToAnotherResult) {
  FromAnn(1, u"ann");
  ShowInbox();
  script_.Run(
      "accounts = MailAccountDatabase(nil):Select(nil, nil)\n"
      "where = MailWhereCondition() where:SetCondition1('Sender', 0, 'Nobody')\n"
      "generator.Collection = sms:Select(where, nil)\n"
      "accountRows = LibraryGeneratorMailAccount(accounts, nil, '', -1)");
  EXPECT_EQ(script_.Eval("generator:GetCollectionSwig():GetCount()"), "0");
  EXPECT_EQ(script_.Eval("accountRows:GetData(0):GetAccountName()"), "Work");
}

// The Failure text differs from "<no error>" for index 1 of a one-message result, and the
// generator still answers index 0 afterwards.
TEST_F(MailGeneratorTest, DataBeyondTheResultIsAScriptErrorNotACrash) {
  FromAnn(1, u"only");
  ShowInbox();
  EXPECT_NE(script_.Failure("generator:GetData(1)"), "<no error>");
  EXPECT_EQ(script_.Eval("generator:GetData(0):GetSubject()"), "only");
}

// A conversation with Ann on a device whose home movie has the library
// "Gizmos", the messaging module open in a script state of its own with the
// movie as the global `movie`.
class ScriptRowsTest : public velora::testing::HomeMovieTest {
 protected:
  // The loop needs the dispatcher and is set up first. The movie is pushed with own flag 0, so
  // Lua's collector never deletes it.
  void SetUp() override {
    loop_.emplace(dispatcher_);
    mapi::SetSynchronousNotifications(true);
    ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone);
    lua_pushcfunction(script_.L, luaopen_messaging_svc);
    ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
    SWIG_Lua_NewPointerObj(script_.L, movie_.get(), velora::swig::TypeOf<nuvex::Movie>(), 0);
    lua_setglobal(script_.L, "movie");
  }
  // The script is closed first, so its objects are gone before the contacts database and the loop
  // are torn down.
  void TearDown() override {
    script_.Close();
    Velora::services::contacts::PoomDatabase::DestroyInstance();
    mapi::SetSynchronousNotifications(false);
    loop_.reset();
  }

  // The text is set as the subject, and the listener below reads it back through GetMessageBody.
  void FromAnn(int minute, const char16_t* text) {
    velora::testing::TestMessage message;
    message.minute = minute;
    message.subject = text;
    velora::testing::DeliverMessage(u"SMS", mapi::Folder::Inbox, message);
  }
  // The first pump runs work already waiting. Advancing the clock 500 then lets the second pump
  // run work that was waiting on that delay.
  void PassFetchDelay() {
    loop_->PumpWaiting();
    clock_.Advance(500);
    loop_->PumpWaiting();
  }
  // In the cases, "0" and "1" are rows, "h0" and "h1" are headers, and a trailing "-" marks a row
  // the listener did not make.
  std::string Realize() {
    return velora::testing::RealizedEntries(script_.L, host_, &stage_, movie_->GetLibrary(), true);
  }

  Dispatcher dispatcher_;
  std::optional<velora::testing::UiDispatcherLoop> loop_;
  // The clock starts at 0, at the time of minute 0.
  ce::FakeClock clock_{0, velora::testing::MinuteTime(0)};
  velora::testing::LuaScript script_;
  velora::testing::FakeListHost host_;
};

struct RowCase {
  const char* name;
  const char* listener;  // connected to ExtendInternalCreateNode
  std::string entries;
  std::string bodies;  // what the listener was asked for, newest first
};

class ScriptRowTest : public ScriptRowsTest, public ::testing::WithParamInterface<RowCase> {};

// Two messages give two rows, and the listener is asked for them newest first: "Ho Hi ".
TEST_P(ScriptRowTest, TheListenerMakesEachRowFromTheLibrary) {
  FromAnn(1, u"Hi");
  FromAnn(2, u"Ho");
  script_.Run("conversation = MessageThreader('Ann', 'Ann@example', nil)");
  PassFetchDelay();
  script_.Run(std::string("bodies = ''\n"
                          "generator = LUASequentialGeneratorIThreadedMessage(conversation)\n"
                          "generator.ExtendInternalCreateNode:Connect(") +
              GetParam().listener + ")");
  EXPECT_EQ(Realize(), GetParam().entries);
  EXPECT_EQ(script_.Eval("bodies"), GetParam().bodies);
}

// Only a listener that sets both `item.value` and `handled.value` gets its rows made; otherwise
// the entries read "0- 1-".
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptRowTest,
    ::testing::Values(
        RowCase{"made_from_the_library",
                "function(data, item, handled) bodies = bodies .. data:GetMessageBody() .. ' '\n"
                "  item.value = generator:CreateComponentFromLibrary(movie, 'Gizmos', 0) handled.value = true end",
                "0 1",
                "Ho Hi "},
        RowCase{"not_made",
                "function(data, item, handled) bodies = bodies .. data:GetMessageBody() .. ' ' end",
                "0- 1-",
                "Ho Hi "}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
  const char* name;
  const char* call;  // on `generator`, rows and headers from "Gizmos"
  std::string entries;
};

class HeaderComponentTest : public ScriptRowsTest, public ::testing::WithParamInterface<HeaderCase> {};

// Every message is a group of its own: a header character makes the headers.
TEST_P(HeaderComponentTest, TheFourthArgumentChoosesIndexOrName) {
  // A GroupFunction that returns 1 for every pair puts each message in its own group.
  FromAnn(1, u"Hi");
  FromAnn(2, u"Ho");
  script_.Run(std::string("conversation = MessageThreader('Ann', 'Ann@example', nil)\n"
                          "generator = SequentialLibraryGeneratorIThreadedMessage(conversation, movie, 'Gizmos', 0)\n"
                          "generator.GroupFunction:Connect(function(a, b) return 1 end)\n") +
              GetParam().call);
  // The fetch delay passes after the generator is set up, so Realize sees both messages.
  PassFetchDelay();
  EXPECT_EQ(Realize(), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderComponentTest,
    ::testing::Values(HeaderCase{"none", "", "0 1"},
                      HeaderCase{"by_index", "generator:SetHeaderComponent(movie, 'Gizmos', 2)", "h0 0 h1 1"},
                      HeaderCase{"by_name", "generator:SetHeaderComponent(movie, 'Gizmos', 'Request')", "h0 0 h1 1"},
                      // Read as an index, the name would be character 0.
                      HeaderCase{"unknown_name", "generator:SetHeaderComponent(movie, 'Gizmos', 'Nothing')", "0 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// With two arguments or four, no overload matches, and the error names the full wrapper.
TEST_F(ScriptRowsTest, SetHeaderComponentWithAnotherArgumentCountNamesTheOverload) {
  script_.Run("generator = SequentialLibraryGeneratorIThreadedMessage(nil, movie, 'Gizmos', 0)");
  for (const char* call :
       {"generator:SetHeaderComponent(movie, 'Gizmos')", "generator:SetHeaderComponent(movie, 'Gizmos', 2, 3)"}) {
    EXPECT_EQ(script_.Failure(call),
              "No matching function for overloaded 'SequentialLibraryGeneratorIThreadedMessage_SetHeaderComponent'")
        << call;
  }
}

}  // namespace
