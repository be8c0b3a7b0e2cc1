// The module "messaging_svc" as a script uses it: conversations, their
// entries and the sequential generators with answering listeners.
#include "services/messaging/swig/messaging_script_module.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/lists/sequential_item_generator_base.h"
#include "platform/mapi/message_writes.h"
#include "services/contacts/poom_database.h"
#include "services/messaging/threaded_message.h"
#include "swig/runtime/binding_values.h"
#include "tests/services/messaging/mail_store_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/nuvex/fake_list_host.h"

namespace {

using Generator = nuvex::SequentialItemGeneratorBase<Velora::database::IThreadedMessage>;
using velora::testing::TestMessage;

// Messages from Ann (her address "Ann@example") and a script state with
// the module open.
class MessagingModuleTest : public velora::testing::MailStoreTest {
 protected:
  void SetUp() override {
    MailStoreTest::SetUp();
    lua_pushcfunction(script_.L, luaopen_messaging_svc);
    ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
  }
  void TearDown() override {
    script_.Close();
    Velora::services::contacts::PoomDatabase::DestroyInstance();
    MailStoreTest::TearDown();
  }

  int64_t FromAnn(int minute, const char16_t* text) {
    TestMessage message;
    message.minute = minute;
    message.subject = text;
    return Deliver(u"SMS", mapi::Folder::Inbox, message);
  }
  void OpenConversation() {
    script_.Run("conversation = MessageThreader('Ann', 'Ann@example', nil)");
    PassFetchDelay();
  }

  velora::testing::LuaScript script_;
  velora::testing::FakeListHost host_;
};

TEST_F(MessagingModuleTest, AnEntryAScriptHoldsOutlivesItsPlaceAndItsMessage) {
  const int64_t number = FromAnn(1, u"Hi");
  OpenConversation();
  script_.Run("entry = conversation:GetItem(0)");
  ASSERT_EQ(script_.Eval("conversation:GetCount()"), "1");
  ASSERT_TRUE(mapi::MoveMessage(number, mapi::Folder::DeletedItems));
  PassFetchDelay();
  EXPECT_EQ(script_.Eval("conversation:GetCount()"), "0");
  EXPECT_EQ(script_.Eval("entry:GetSender()"), "Ann");
  script_.Run("conversation = nil collectgarbage()");
  EXPECT_EQ(script_.Eval("entry:GetMessageBody()"), "Hi");
  EXPECT_EQ(script_.Eval("entry:GetMessageType()"), "SMS");
}

struct GroupingCase {
  const char* name;
  const char* function;  // the script's grouping function (a, b)
  std::string entries;
};

class ScriptGroupingTest : public MessagingModuleTest, public ::testing::WithParamInterface<GroupingCase> {};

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
  lua_getglobal(script_.L, "generator");
  Generator* generator = velora::swig::ToObject<Generator>(script_.L, -1);
  lua_pop(script_.L, 1);
  ASSERT_NE(generator, nullptr);
  generator->Initialize(&host_, nullptr, nullptr);
  generator->RealizeFirst(0);
  while (generator->RealizeNext()) {
  }
  std::string entries;
  for (uint32_t p = 0; p < generator->GetRealizedCount(); ++p) {
    if (!entries.empty()) entries += ' ';
    if (generator->IsRealizedHeader(p)) entries += 'h';
    entries += std::to_string(generator->GetRealizedDataIndex(p));
  }
  EXPECT_EQ(entries, GetParam().entries);
}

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
