// The mail classes of "messaging_svc" as scripts use them: stores, live
// queries and their messages, accounts and the module's constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/message_writes.h"
#include "services/common/time/time.h"
#include "swig/runtime/binding_values.h"
#include "tests/services/messaging/swig/messaging_script_fixture.h"

namespace {

using velora::testing::MessagingScriptTest;

// Tests call SelectAll after the deliveries they want in the first count, so only later deliveries
// arrive through ItemsAdded.
class MailClassesTest : public MessagingScriptTest {
 protected:
  // `result`: every message of the SMS Inbox, live; `added`: what its
  // ItemsAdded told, as "index count" lines.
  void SelectAll() {
    // Each event appends "index count;", so "1 1;" is one message added at index 1, and an empty
    // string means no event arrived.
    script_.Run(
        "sms = MailDatabase('SMS', nil)\n"
        "result = sms:Select(nil, nil)\n"
        "added = ''\n"
        "result.ItemsAdded:Connect(function(index, count) added = added .. index .. ' ' .. count .. ';' end)");
  }
};

// "first" sits at index 0 and "second", delivered after the select, arrives at index 1. So
// ItemsAdded reports "1 1;", the count becomes 2, and item 1's subject is "second".
TEST_F(MailClassesTest, ALiveQueryTellsItsScriptOfADelivery) {
  FromAnn(1, u"first");
  SelectAll();
  ASSERT_EQ(script_.Eval("result:GetCount()"), "1");
  FromAnn(2, u"second");
  // Every test here calls PassFetchDelay between a store change and reading the result's new
  // state.
  PassFetchDelay();
  // Without an order a new message goes last.
  EXPECT_EQ(script_.Eval("added"), "1 1;");
  EXPECT_EQ(script_.Eval("result:GetCount()"), "2");
  EXPECT_EQ(script_.Eval("result:GetItem(1):GetSubject()"), "second");
}

// Eval returns every value as a string, so booleans are compared as "true" or "false".
struct FieldCase {
  const char* expression;  // of `message`, Ann's SMS "Hi" delivered at minute 3
  const char* value;
};

class MessageFieldTest : public MailClassesTest, public ::testing::WithParamInterface<FieldCase> {};

// Each case delivers a fresh message, so index 0 is the only item.
TEST_P(MessageFieldTest, AMessageAnswersItsStoredField) {
  FromAnn(3, u"Hi");
  SelectAll();
  script_.Run("message = result:GetItem(0)");
  EXPECT_EQ(script_.Eval(GetParam().expression), GetParam().value);
}

// A new MessageID() never matches the stored one. swig_type reports the C++ type the script holds.
INSTANTIATE_TEST_SUITE_P(Cases, MessageFieldTest,
                         ::testing::Values(FieldCase{"message:GetSender()", "Ann"},
                                           FieldCase{"message:GetSenderAddress()", "Ann@example"},
                                           FieldCase{"message:GetSubject()", "Hi"},
                                           FieldCase{"message:GetMessageType() == MessageType_SMS", "true"},
                                           FieldCase{"message:GetUnread()", "true"},
                                           FieldCase{"message.Unread", "true"},
                                           FieldCase{"swig_type(message:GetID())", "Velora::database::MessageID *"},
                                           FieldCase{"sms:CompareIDs(message:GetID(), message:GetID())", "true"},
                                           FieldCase{"sms:CompareIDs(message:GetID(), MessageID())", "false"}));

// The time is read after the result and the store are dropped and collected, so it must stand on
// its own. The date comes from the fixture, and minute 3 is the one passed to FromAnn.
TEST_F(MailClassesTest, TheReceivedTimeIsATimeTheScriptOwns) {
  FromAnn(3, u"Hi");
  SelectAll();
  script_.Run("received = result:GetItem(0):GetTimeReceived() result = nil sms = nil collectgarbage()");
  lua_getglobal(script_.L, "received");
  const auto* time = velora::swig::ToObject<Velora::Services::Time>(script_.L, -1);
  lua_pop(script_.L, 1);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->wYear, 2024);
  EXPECT_EQ(time->wMonth, 3);
  EXPECT_EQ(time->wDay, 10);
  EXPECT_EQ(time->wMinute, 3);
}

TEST_F(MailClassesTest, TheStoreAndMessageActionsReachTheDevice) {
  const int64_t number = FromAnn(1, u"Hi");
  SelectAll();
  script_.Run("sms:Synchronize() result:GetItem(0):ShowMessageInShell()");
  // If the journal is missing, value_or returns {"?"}, so the comparison fails instead of reading
  // an empty optional.
  EXPECT_EQ(ce::ReadJournalLines().value_or(std::vector<std::string>{"?"}),
            (std::vector<std::string>{"sync SMS", "display " + std::to_string(number)}));
}

struct ConditionCase {
  const char* name;
  const char* condition;  // run on `where`, a new MailWhereCondition
  std::string subjects;   // of the result, in the store's order
};

class MailConditionTest : public MailClassesTest, public ::testing::WithParamInterface<ConditionCase> {};

// Ann's message comes at minute 1 and Bob's at minute 2, so with no condition the order is "ann
// bob ". Every subject ends in a space, and the string stays empty when nothing matches.
TEST_P(MailConditionTest, TheStringConditionSelectsTheMessages) {
  velora::testing::TestMessage fromBob = velora::testing::FromSender(u"Bob");
  fromBob.minute = 2;
  fromBob.subject = u"bob";
  FromAnn(1, u"ann");
  Deliver(u"SMS", mapi::Folder::Inbox, fromBob);
  script_.Run(std::string("where = MailWhereCondition()\n") + GetParam().condition +
              "\nresult = MailDatabase('SMS', nil):Select(where, MailSortBy())\n"
              "subjects = ''\n"
              "for i = 0, result:GetCount() - 1 do subjects = subjects .. result:GetItem(i):GetSubject() .. ' ' end");
  EXPECT_EQ(script_.Eval("subjects"), GetParam().subjects);
}

// In these cases, operator 0 keeps matching values and operator 1 keeps differing ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailConditionTest,
    ::testing::Values(ConditionCase{"none", "", "ann bob "},
                      ConditionCase{"sender_equals", "where:SetCondition1('Sender', 0, 'Bob')", "bob "},
                      ConditionCase{"sender_differs", "where:SetCondition1('Sender', 1, 'Bob')", "ann "},
                      ConditionCase{"address_equals", "where:SetCondition1('SenderAddress', 0, 'Ann@example')", "ann "},
                      ConditionCase{"nobody", "where:SetCondition1('Subject', 0, 'nothing')", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailClassesTest, TheUnreadCountFollowsWhatTheScriptMarksRead) {
  FromAnn(1, u"a");
  FromAnn(2, u"b");
  SelectAll();
  ASSERT_EQ(script_.Eval("sms:GetUnreadMessageCount()"), "2");
  // Setting the Unread property on the second message lowers the store's unread count from 2 to 1.
  script_.Run("result:GetItem(1).Unread = false");
  EXPECT_EQ(script_.Eval("sms:GetUnreadMessageCount()"), "1");
}

struct SendCase {
  const char* store;
  const char* sent;
};

class SendSmsTest : public MailClassesTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendSmsTest, OnlyTheSmsStoreSendsText) {
  script_.Run(std::string("store = MailDatabase('") + GetParam().store + "', nil)");
  EXPECT_EQ(script_.Eval("store:SendSMSMessage('me', '+15550100', 'hello')"), GetParam().sent);
}

// "SMS" and "sms" both send, so the store name is matched without regard to case. "Work" exists
// but does not send, and "Missing" names no store.
INSTANTIATE_TEST_SUITE_P(Cases, SendSmsTest,
                         ::testing::Values(SendCase{"SMS", "true"}, SendCase{"sms", "true"}, SendCase{"Work", "false"},
                                           SendCase{"Missing", "false"}));

// Once the message moves to DeletedItems, the result drops to zero. After a collection, `held`
// still answers its subject and sender.
TEST_F(MailClassesTest, AMessageTheScriptHoldsOutlivesItsPlaceInTheResult) {
  const int64_t number = FromAnn(1, u"Hi");
  SelectAll();
  script_.Run("held = result:GetItem(0)");
  ASSERT_TRUE(mapi::MoveMessage(number, mapi::Folder::DeletedItems));
  PassFetchDelay();
  ASSERT_EQ(script_.Eval("result:GetCount()"), "0");
  script_.Run("collectgarbage()");
  EXPECT_EQ(script_.Eval("held:GetSubject()"), "Hi");
  EXPECT_EQ(script_.Eval("held:GetSender()"), "Ann");
}

// `held` keeps the dropped result live, so the second delivery still adds "1 1;". After `held`
// goes and two collections run, the third delivery adds nothing and `added` stays the same.
TEST_F(MailClassesTest, AHeldMessageKeepsItsResultLiveAfterTheScriptDroppedTheResult) {
  FromAnn(1, u"first");
  SelectAll();
  script_.Run("held = result:GetItem(0) result = nil collectgarbage()");
  FromAnn(2, u"second");
  PassFetchDelay();
  EXPECT_EQ(script_.Eval("added"), "1 1;");
  // The message's pin on the result goes in one cycle, the result in the next.
  script_.Run("held = nil collectgarbage() collectgarbage()");
  FromAnn(3, u"third");
  PassFetchDelay();
  EXPECT_EQ(script_.Eval("added"), "1 1;");
}

TEST_F(MailClassesTest, TheAccountsAreTheMailStoresWithoutUnreadCounts) {
  ASSERT_EQ(mapi::AddMessageStore(u"Home"), mapi::StoreChange::kDone);
  script_.Run(
      "accounts = MailAccountDatabase(nil)\n"
      "list = accounts:Select(nil, nil)\n"
      "names = ''\n"
      "for i = 0, list:GetCount() - 1 do\n"
      "  local account = list:GetItem(i)\n"
      "  names = names .. account:GetAccountName() .. '=' .. account:GetUnreadMessages() .. ' '\n"
      "end");
  // "Work" comes from the fixture and "Home" was added above, in that order. Every account reports
  // -1 unread messages.
  EXPECT_EQ(script_.Eval("names"), "Work=-1 Home=-1 ");
}

struct WexCase {
  const char* name;
  std::u16string store;  // added to "SMS" and "Work"; none when empty
  bool removeWork;
  const char* exists;
};

class WexAccountTest : public MailClassesTest, public ::testing::WithParamInterface<WexCase> {};

// The match is a case-sensitive search within the name: "MyWexMail" counts and "wexmail" does not.
// Removing "Work" leaves only "SMS".
TEST_P(WexAccountTest, AWexAccountIsOneWhoseNameHoldsWexInThatCase) {
  if (GetParam().removeWork) {
    ASSERT_EQ(mapi::RemoveMessageStore(u"Work"), mapi::StoreChange::kDone);
  }
  if (!GetParam().store.empty()) {
    ASSERT_EQ(mapi::AddMessageStore(GetParam().store), mapi::StoreChange::kDone);
  }
  script_.Run("accounts = MailAccountDatabase(nil) accounts:Select(nil, nil)");
  EXPECT_EQ(script_.Eval("accounts:IsWexMailAccountExist()"), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(Cases, WexAccountTest,
                         ::testing::Values(WexCase{"no_accounts", u"", true, "false"},
                                           WexCase{"other_names", u"", false, "false"},
                                           WexCase{"wex_inside", u"MyWexMail", false, "true"},
                                           WexCase{"lower_case", u"wexmail", false, "false"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConstantCase {
  const char* name;
  const char* value;
};

class MessagingConstantTest : public MessagingScriptTest, public ::testing::WithParamInterface<ConstantCase> {};

// Evaluating a constant's name returns its number as a string.
TEST_P(MessagingConstantTest, TheConstantHasItsNumber) { EXPECT_EQ(script_.Eval(GetParam().name), GetParam().value); }

// The MMS of the mail store and of the MMS client are different numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessagingConstantTest,
    ::testing::Values(ConstantCase{"MessageType_Email", "0"}, ConstantCase{"MessageType_SMS", "1"},
                      ConstantCase{"MessageType_MMS", "2"}, ConstantCase{"MessageType_Other", "3"},
                      ConstantCase{"BtbMsgType_VMail", "95"}, ConstantCase{"BtbMsgType_SMS", "130"},
                      ConstantCase{"BtbMsgType_URL_SMS", "133"}, ConstantCase{"BtbMsgType_MMS", "135"},
                      ConstantCase{"BtbMsgType_VTMail", "137"}, ConstantCase{"MailProvider_Gmail", "0"},
                      ConstantCase{"MailProvider_GoogleMail", "1"}, ConstantCase{"MailProvider_Pellam", "2"},
                      ConstantCase{"MailProvider_Pellam_es", "3"}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
  const char* call;
  const char* error;
};

class InvalidArgumentTest : public MessagingScriptTest, public ::testing::WithParamInterface<InvalidCase> {};

// The object counts as argument 1. Calling with a dot and no object fails on argument 1, and
// `sms:CompareIDs(1, ...)` fails on argument 2, the first explicit one.
TEST_P(InvalidArgumentTest, AValueOfTheWrongTypeIsRefusedByItsPosition) {
  script_.Run("sms = MailDatabase('SMS', nil) accounts = MailAccountDatabase(nil)");
  EXPECT_EQ(script_.Failure(GetParam().call), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidArgumentTest,
                         ::testing::Values(InvalidCase{"sms.GetUnreadMessageCount()", "Invalid argument 1"},
                                           InvalidCase{"sms.GetUnreadMessageCount(accounts)", "Invalid argument 1"},
                                           InvalidCase{"sms:CompareIDs(1, MessageID())", "Invalid argument 2"},
                                           InvalidCase{"sms:CompareIDs(MessageID(), sms)", "Invalid argument 3"},
                                           InvalidCase{"accounts:Select(MessageID(), nil)", "Invalid argument 2"},
                                           InvalidCase{"sms:Select(nil, MailWhereCondition())", "Invalid argument 3"}));

// The native function has its own table of texts; here: it is reachable
// under the class's prefix and its text crosses both ways.
TEST_F(MessagingScriptTest, TheRawAddressIsAGlobalFunctionOfTheMessageClass) {
  // A display form with an address in angle brackets gives back just the address.
  EXPECT_EQ(script_.Eval("MailMessage_GetRawAddress('Ann <ann@example>')"), "ann@example");
}

}  // namespace
