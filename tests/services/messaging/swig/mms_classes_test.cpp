// The MMS inbox classes of "messaging_svc" as a script uses them, over the
// outside MMS client's database on a temporary device root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/mms/client_program.h"
#include "platform/mms/mms_store.h"
#include "services/messaging/btb_msg_item.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "swig/runtime/binding_values.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace {

// A UI dispatcher fixture with a temporary device root, in which the MMS store lives, and a script
// state with "messaging_svc" open.
class MmsClassesTest : public velora::testing::UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    lua_pushcfunction(script_.L, luaopen_messaging_svc);
    ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
  }
  void TearDown() override {
    // The script's objects are released before the dispatcher they may post to is torn down.
    script_.Close();
    UiDispatcherTest::TearDown();
  }
  // Every stored MMS has the number +4930111, the content "text " plus its key, and type 135. A
  // non-empty name is what the inbox shows as Sender instead of the number.
  static void Stored(const std::u16string& key, FILETIME time, const std::u16string& name = u"") {
    ASSERT_TRUE(mms::AddMms(mms::StoredMms{key, u"+4930111", u"text " + key, name, time, 135}));
  }

  velora::testing::TempDeviceRoot device_;
  velora::testing::LuaScript script_;
};

// The newer MMS (time 2) is listed first. Reading past the end gives nil rather than an error.
TEST_F(MmsClassesTest, ScriptListsTheInboxThroughTheService) {
  Stored(u"old", 1, u"Anna");
  Stored(u"new", 2);
  script_.Run("service = TBtbMsgService() inbox = service:GetMessages()");
  EXPECT_EQ(script_.Eval("inbox:GetCount()"), "2");
  EXPECT_EQ(script_.Eval("inbox:GetItem(0).Key .. '|' .. inbox:GetItem(0).Sender .. '|' .. inbox:GetItem(0).Content"),
            "new|+4930111|text new");
  // "old" was stored with the name Anna, so Sender reads the name and not the number.
  EXPECT_EQ(script_.Eval("inbox:GetItem(1).Sender"), "Anna");
  EXPECT_EQ(script_.Eval("inbox:GetItem(1).Type"), "135");
  EXPECT_EQ(script_.Eval("inbox:GetItem(2)"), "nil");
}

// The result lives inside the service: a script that keeps only the result
// keeps the service too.
TEST_F(MmsClassesTest, ResultKeepsItsServiceAlive) {
  Stored(u"only", 1);
  // The script never holds the service itself. After two collections, Reload still answers 0 and
  // reads the stored item, which shows the result keeps the service alive.
  script_.Run("inbox = TBtbMsgService():GetMessages() collectgarbage() collectgarbage()");
  EXPECT_EQ(script_.Eval("inbox:Reload(0, -1)"), "0");
  EXPECT_EQ(script_.Eval("inbox:GetItem(0).Key"), "only");
}

// Worked trace: adding a, b, c, d fires a0 to a3. MoveItem('a', 2) fires m02 and leaves b c a d.
// Deleting d fires r3 and deleting b fires r0, leaving c a. The absent 'zz' fires nothing.
TEST_F(MmsClassesTest, ResultOperationsFireTheirEventsToScripts) {
  script_.Run(
      "inbox = TBtbMsgService():GetMessages()\n"
      "seen = ''\n"
      "inbox.ItemsAdded:Connect(function(i, n) seen = seen .. 'a' .. i end)\n"
      "inbox.ItemsRemoved:Connect(function(i, n) seen = seen .. 'r' .. i end)\n"
      "inbox.ItemsMoved:Connect(function(f, t, n) seen = seen .. 'm' .. f .. t end)\n"
      "for _, key in ipairs({'a', 'b', 'c', 'd'}) do\n"
      "  local item = TBtbMsgItem() item.Key = key inbox:AddItem(key, item)\n"
      "end\n"
      "inbox:MoveItem('a', 2)\n"
      "inbox:DeleteItems({'d', 'b', 'zz'})\n");
  EXPECT_EQ(script_.Eval("seen"), "a0a1a2a3m02r3r0");
  EXPECT_EQ(script_.Eval("inbox:GetItem(0).Key .. inbox:GetItem(1).Key"), "ca");
  // IsNewItem answers false for 'a', which the inbox still holds, and true for 'b', which it no
  // longer does.
  EXPECT_EQ(script_.Eval("inbox:IsNewItem('a')"), "false");
  EXPECT_EQ(script_.Eval("inbox:IsNewItem('b')"), "true");
}

// A script-made list fires ItemsAdded once per AddItem, with the new index and a count of 1.
TEST_F(MmsClassesTest, ScriptsListTellsItsListenersOfEachAddedItem) {
  script_.Run(
      "list = out_sc_btbmsgitem() added = ''\n"
      "list.ItemsAdded:Connect(function(i, n) added = added .. i .. ':' .. n .. ' ' end)\n"
      "item = TBtbMsgItem() item.Key = 'x' item.Content = 'hi' list:AddItem(item)\n"
      "item.Key = 'y' list:AddItem(item)");
  EXPECT_EQ(script_.Eval("added"), "0:1 1:1 ");
  EXPECT_EQ(script_.Eval("list:GetCount()"), "2");
  // The second AddItem changed the same item's Key to 'y', yet entry 0 still reads x, so AddItem
  // stores a copy.
  EXPECT_EQ(script_.Eval("list:GetItem(0).Key .. list:GetItem(0).Content .. list:GetItem(1).Key"), "xhiy");
}

// An item a script keeps is its own copy: a reload empties the inbox and
// reads it again, and the list grows as scripts add to it, so a pointer into
// the list would be left dangling (ASan reports the read).
TEST_F(MmsClassesTest, AnItemKeptAcrossAReloadStaysAsItWasRead) {
  // `kept` comes from the inbox and `listed` from the script list. The list then grows by four
  // items, and the inbox is read again twice.
  Stored(u"first", 1, u"Anna");
  script_.Run(
      "inbox = TBtbMsgService():GetMessages()\n"
      "kept = inbox:GetItem(0)\n"
      "list = out_sc_btbmsgitem() item = TBtbMsgItem() item.Key = 'x' list:AddItem(item)\n"
      "listed = list:GetItem(0)\n"
      "for _, key in ipairs({'y', 'z', 'w', 'v'}) do item.Key = key list:AddItem(item) end");
  Stored(u"second", 2);
  script_.Run("inbox:Reload(0, -1) inbox:Reload(0, -1) collectgarbage()");
  EXPECT_EQ(script_.Eval("kept.Key .. '|' .. kept.Sender"), "first|Anna");
  EXPECT_EQ(script_.Eval("listed.Key"), "x");
  // The copy is the script's: changing it leaves the inbox as it is.
  script_.Run("kept.Key = 'changed'");
  // After the reload, "second" is entry 0 and "first" is entry 1. The inbox's Key is untouched by
  // the change to `kept`.
  EXPECT_EQ(script_.Eval("inbox:GetItem(1).Key"), "first");
}

struct FailureCase {
  const char* name;
  const char* code;
  // Only this prefix is compared, because the runtime may append more text.
  const char* error;  // the start of Lua's message
};

class MmsScriptErrorTest : public MmsClassesTest, public ::testing::WithParamInterface<FailureCase> {};

// The globals are made first so that each misuse case fails at its own argument rather than at a
// missing name.
TEST_P(MmsScriptErrorTest, RaisesTheRuntimesText) {
  script_.Run("inbox = TBtbMsgService():GetMessages() item = TBtbMsgItem()");
  const std::string failure = script_.Failure(GetParam().code);
  EXPECT_EQ(failure.substr(0, std::string(GetParam().error).size()), GetParam().error) << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Misuse, MmsScriptErrorTest,
    ::testing::Values(
        FailureCase{"WatcherAttributeIsReadOnly", "inbox.m_valSms = 1", "Attempt to set immutable variable: m_valSms"},
        FailureCase{"EventAttributeIsReadOnly", "inbox.ItemsAdded = print", "Attempt to set immutable variable"},
        FailureCase{"KeysMustBeATable", "inbox:DeleteItems('a')", "Invalid argument 2"},
        FailureCase{"TimeMustBeATime", "item.RecvTime = 5", "Invalid argument 2"},
        FailureCase{"AddItemNeedsAnItem", "inbox:AddItem('k', 'not an item')", "Invalid argument 3"},
        FailureCase{"MethodWithoutItsObject", "item.Open()", "Invalid argument 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The time a script reads is its own copy: it stays when the inbox reloads
// and its item is gone, and it is copied again into the item it is set on.
TEST_F(MmsClassesTest, ItemsTimeIsCopiedBetweenItems) {
  Stored(u"k", 134170743670000000);  // 2026-03-04 05:06:07 UTC
  // The time is read, its item deleted, the inbox reloaded twice, and the time then assigned to a
  // new item before it is collected. So the item's time must not depend on the script's copy or on
  // the inbox.
  script_.Run(
      "inbox = TBtbMsgService():GetMessages()\n"
      "time = inbox:GetItem(0).RecvTime\n"
      "inbox:DeleteItem('k') inbox:Reload(0, -1) inbox:Reload(0, -1)\n"
      "copy = TBtbMsgItem() copy.RecvTime = time time = nil collectgarbage()");
  lua_getglobal(script_.L, "copy");
  const auto* copy = velora::swig::ToObject<Velora::database::TBtbMsgItem>(script_.L, -1);
  lua_pop(script_.L, 1);
  ASSERT_NE(copy, nullptr);
  // The item holds the time as calendar fields, and the six of them are compared.
  EXPECT_EQ((std::vector<int>{copy->RecvTime.wYear,
                              copy->RecvTime.wMonth,
                              copy->RecvTime.wDay,
                              copy->RecvTime.wHour,
                              copy->RecvTime.wMinute,
                              copy->RecvTime.wSecond}),
            (std::vector<int>{2026, 3, 4, 5, 6, 7}));
}

TEST_F(MmsClassesTest, WatchedDeletionFlagReachesTheScript) {
  Stored(u"k", 1);
  script_.Run(
      "inbox = TBtbMsgService():GetMessages() changes = 0\n"
      "inbox.m_valMsgDeleted.OnValueChanged:Connect(function() changes = changes + 1 end)");
  // The deletion goes through the MMS client's store, not through the script. Pump(1) delivers the
  // watcher's notice on the UI thread.
  ASSERT_EQ(mms::DeleteMms(u"k"), 1);
  Pump(1);
  EXPECT_EQ(script_.Eval("changes"), "1");
  EXPECT_EQ(script_.Eval("inbox.m_valMsgDeleted.Value"), "1");
  // With the deletion flag set, Reload answers -1, and the flag reads 0 afterwards.
  EXPECT_EQ(script_.Eval("inbox:Reload(0, -1)"), "-1");
  EXPECT_EQ(script_.Eval("inbox.m_valMsgDeleted:GetValue()"), "0");
}

TEST_F(MmsClassesTest, StaticFunctionsReachTheClientAndTheSettings) {
  ASSERT_TRUE(SUCCEEDED(RegistrySetString(
      HKEY_LOCAL_MACHINE, u"Software\\Velora\\Device\\Programs", mms::kClientProgram, u"\\Windows\\MMSC.exe")));
  // Each call launches the client program whose path was stored just before it. OpenInbox passes 0
  // and MSG_BOX, and Compose passes 1 and no box.
  script_.Run("TBtbMsgItem_OpenInbox() TBtbMsgItem_Compose()");
  EXPECT_EQ(ce::ReadJournalLines().value_or(std::vector<std::string>{}),
            (std::vector<std::string>{"exec \\Windows\\MMSC.exe\t0\tMSG_BOX", "exec \\Windows\\MMSC.exe\t1\t"}));
  // IsVistoSupport answers false with no Locale setting stored and true once it is "De-DE".
  EXPECT_EQ(script_.Eval("TSpecialMsgClient_IsVistoSupport()"), "false");
  ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"Locale", u"De-DE")));
  EXPECT_EQ(script_.Eval("TSpecialMsgClient_IsVistoSupport()"), "true");
}

}  // namespace
