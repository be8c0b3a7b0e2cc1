// The module "messaging_svc" as a script uses it: conversations, their
// entries and the sequential generators with answering listeners.
#include <gtest/gtest.h>

#include <string>

#include "platform/mapi/message_writes.h"
#include "tests/services/messaging/swig/messaging_script_fixture.h"
#include "tests/support/nuvex/fake_list_host.h"

namespace {

// Adds to the messaging script fixture a way to open Ann's conversation and a fake list host,
// which the grouping cases pass to RealizedEntries.
class MessagingModuleTest : public velora::testing::MessagingScriptTest {
 protected:
  // Makes the script global `conversation` for Ann's address and passes the fetch delay. The tests
  // read GetCount and GetItem right after this call, so the delay must come before any entry is
  // looked at.
  void OpenConversation() {
    script_.Run("conversation = MessageThreader('Ann', 'Ann@example', nil)");
    PassFetchDelay();
  }

  velora::testing::FakeListHost host_;
};

TEST_F(MessagingModuleTest, AnEntryAScriptHoldsOutlivesItsPlaceAndItsMessage) {
  const int64_t number = FromAnn(1, u"Hi");
  OpenConversation();
  script_.Run("entry = conversation:GetItem(0)");
  ASSERT_EQ(script_.Eval("conversation:GetCount()"), "1");
  // Moving the message out of the Inbox takes it out of the conversation. The count only reads 0
  // once the next fetch delay has passed.
  ASSERT_TRUE(mapi::MoveMessage(number, mapi::Folder::DeletedItems));
  PassFetchDelay();
  EXPECT_EQ(script_.Eval("conversation:GetCount()"), "0");
  EXPECT_EQ(script_.Eval("entry:GetSender()"), "Ann");
  // Dropping and collecting the conversation checks that the entry's body and type do not depend
  // on the conversation staying alive.
  script_.Run("conversation = nil collectgarbage()");
  EXPECT_EQ(script_.Eval("entry:GetMessageBody()"), "Hi");
  EXPECT_EQ(script_.Eval("entry:GetMessageType()"), "SMS");
}

TEST_F(MessagingModuleTest, TheConversationsStoreAndEntriesReachTheMailClasses) {
  FromAnn(1, u"Hi");
  FromAnn(2, u"Ho");
  OpenConversation();
  script_.Run(
      "store = conversation:GetMailDatabase()\n"
      "newest = conversation:GetItem(0):GetMessageID()\n"
      "inbox = store:Select(nil, nil)\n"
      "conversation = nil collectgarbage()");
  // The store pins the conversation that owns it.
  EXPECT_EQ(script_.Eval("store:GetUnreadMessageCount()"), "2");
  // The conversation's entry 0 matches the selection's entry 1 and not its entry 0, so the two
  // list the same two messages in opposite orders.
  EXPECT_EQ(script_.Eval("store:CompareIDs(newest, inbox:GetItem(1):GetID())"), "true");
  EXPECT_EQ(script_.Eval("store:CompareIDs(newest, inbox:GetItem(0):GetID())"), "false");
}

struct GroupingCase {
  const char* name;
  const char* function;  // the script's grouping function (a, b)
  // The expected RealizedEntries text: data indexes, each header's prefixed with "h".
  std::string entries;
};

class ScriptGroupingTest : public MessagingModuleTest, public ::testing::WithParamInterface<GroupingCase> {};

// The three bodies are a, a, b. The ExtendCanCreateHeaders listener sets handled.value and returns
// true, so headers are left to the script's GroupFunction answers.
TEST_P(ScriptGroupingTest, TheScriptsAnswersPlaceTheHeaders) {
  FromAnn(1, u"a");
  FromAnn(2, u"a");
  FromAnn(3, u"b");
  OpenConversation();
  script_.Run(std::string("generator = LUASequentialGeneratorIThreadedMessage(conversation)\n"
                          "generator.ExtendCanCreateHeaders:Connect(function(handled) handled.value = true "
                          "return true end)\n"
                          "generator.GroupFunction:Connect(") +
              GetParam().function + ")");
  // Rows are not marked, so only header prefixes and data indexes appear.
  EXPECT_EQ(velora::testing::RealizedEntries(script_.L, host_, nullptr, nullptr, false), GetParam().entries);
}

// A header always starts entry 0, and a nonzero answer for a pair starts another. In by_text,
// entries 1 and 2 share a body and 0 differs, giving "h0 0 h1 1 2". An answer of 0.5 counts as 0,
// and so does an error, so both give one group. Answering 1 gives every element its own header.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptGroupingTest,
    ::testing::Values(
        GroupingCase{"by_text",
                     "function(a, b) if a:GetMessageBody() ~= b:GetMessageBody() then return 1 end return 0 end",
                     "h0 0 h1 1 2"},
        GroupingCase{"fraction_counts_its_integer_part", "function(a, b) return 0.5 end", "h0 0 1 2"},
        GroupingCase{"failing_counts_zero", "function(a, b) error('broken') end", "h0 0 1 2"},
        GroupingCase{"every_element", "function(a, b) return 1 end", "h0 0 h1 1 h2 2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
