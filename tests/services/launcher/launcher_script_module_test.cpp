// The launcher's script module as a script sees the now-playing controller
// (one controller, playback answers in the opaque "BOOL *", the watched
// values in their own classes, and a wrong self refused) and the launch
// lists the sample's launcher page uses.
#include "services/launcher/swig/launcher_script_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/lua/call_context.h"
#include "platform/shell/shortcut.h"
#include "services/media/audio_manager_mailbox.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

namespace melvane = Velora::Services::Melvane;

struct ScriptCase {
  const char* expression;
  const char* result;
};

class LauncherScriptModuleTest : public velora::testing::UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    L = lua_extras::NewState();
    luaL_openlibs(L);
    luaopen_launcher_svc(L);
    lua_settop(L, 0);
  }
  void TearDown() override {
    lua_close(L);
    UiDispatcherTest::TearDown();
  }

  std::string Eval(const std::string& expression) {
    const std::string chunk = "return tostring(" + expression + ")";
    if (luaL_dostring(L, chunk.c_str()) != 0) {
      std::string message = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + message;
    }
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }

  static void Publish(const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, value), S_OK);
  }

  velora::testing::TempDeviceRoot device_;
  ce::DebugOutputCapture debug_{true};
  lua_State* L = nullptr;
};

TEST_F(LauncherScriptModuleTest, AScriptReadsAndDrivesTheController) {
  Publish(melvane::kStatus, melvane::kRawPlaying);
  Publish(melvane::kDuration, 185);
  Publish(melvane::kPosition, 60);
  Publish(melvane::kAvailable, 2);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kTitle, u"Song"), S_OK);
  const ScriptCase cases[] = {
      {"swig_equals(PlayerController_Instance(), PlayerController_Instance())", "true"},
      {"swig_type(PlayerController_Instance():Play())", "BOOL *"},
      {"swig_type(PlayerController_Instance():PlayPreviousSong())", "BOOL *"},
      {"PlayerController_Instance():LoadAllSongs()", "true"},
      {"PlayerController_Instance():IsNextSong()", "false"},
      {"PlayerController_Instance():IsPrevSong()", "true"},
      {"PlayerController_Instance():IsAduioEngin()", "false"},
      {"PlayerController_Instance().Status.Value", "4"},
      {"PlayerController_Instance().Status:GetExists()", "true"},
      {"PlayerController_Instance().PlayingIndex.Exists", "false"},
      {"PlayerController_Instance().Title.Value", "Song"},
      {"PlayerController_Instance().RemainTime.Value", "-2:05"},
      {"PlayerController_Instance().Duration:GetValue()", "3:05"},
      {"swig_type(PlayerController_Instance().Title)", "Velora::Services::RegistryValue< Velora::string > *"},
      {"swig_type(PlayerController_Instance().Duration)",
       "Velora::Services::RegistryValue< unsigned int,Velora::string > *"},
      {"swig_type(PlayerController_Instance().Status)", "Velora::Services::RegistryValue< unsigned int > *"},
      {"select(2, pcall(PlayerController_Instance().Pause, 5))", "Invalid argument 1"},
      {"select(2, pcall(PlayerController_Instance().LaunchAudio, 'x'))", "Invalid argument 1"},
  };
  for (const auto& [expression, result] : cases) EXPECT_EQ(Eval(expression), result) << expression;
  EXPECT_EQ(melvane::ReadMailboxDword(melvane::kCommand) & 0xFFFFu, 2u);
}

TEST_F(LauncherScriptModuleTest, ShortcutsAreCountedNamedAndLaunched) {
  velora::testing::WriteHostFileBytes(u"\\Program Files\\Notes\\Notes.exe", "x");
  velora::testing::WriteHostFileBytes(u"\\Windows\\Start Menu\\Programs\\Notes.lnk", "");
  shell::WriteShortcut(u"\\Windows\\Start Menu\\Programs\\Notes.lnk", {u"\\Program Files\\Notes\\Notes.exe", u"", u""});
  EXPECT_EQ(
      Eval("(function() local list = ProgramFolderManager_Instance():GetLaunchItems()\n"
           "return list:GetCount() .. ' ' .. list:GetItem(0):GetName() .. ' ' .. list:GetItem(1):GetIndex() end)()"),
      "1 Notes -1");
  EXPECT_EQ(Eval("tostring(ProgramFolderItem('Notes', '\\\\Windows\\\\Start Menu\\\\Programs\\\\Notes.lnk'):Launch())"
                 " .. ' ' .. tostring(ProgramFolderItem('Gone', '\\\\Gone.lnk'):Launch())"),
            "true false");
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"open \\Program Files\\Notes\\Notes.exe", "open failed \\Gone.lnk"}));
}

TEST_F(LauncherScriptModuleTest, AStoredCompositeEntryIsAnnouncedToTheScript) {
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\ProgramLauncher\\0", u"DispName", u"Zero"),
            S_OK);
  EXPECT_EQ(Eval("(function() manager = CompositeManager_Instance()\n"
                 "heard = ''\n"
                 "manager.OnUpdate:Connect(function(index) heard = heard .. index end)\n"
                 "local item = manager:GetLaunchItems():GetItem(0)\n"
                 "item:SetName('Edited')\n"
                 "return tostring(manager:Update(item)) .. ' ' .. heard end)()"),
            "true 0");
  std::u16string stored;
  ASSERT_EQ(
      ce::RegistryReadString(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\ProgramLauncher\\0", u"DispName", &stored),
      S_OK);
  EXPECT_EQ(stored, u"Edited");
}

// Run under the address sanitizer too: the held item must stay a live object.
TEST_F(LauncherScriptModuleTest, AScriptsItemOutlivesAReReadThatDropsIt) {
  for (const char16_t* slot : {u"0", u"1"}) {
    const std::u16string key = std::u16string(u"Software\\Zeq\\Velora\\ProgramLauncher\\") + slot;
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"DispName", slot), S_OK);
  }
  EXPECT_EQ(Eval("(function() held = CompositeManager_Instance():GetLaunchItems():GetItem(1) "
                 "return held:GetName() end)()"),
            "1");
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\ProgramLauncher\\1"), ERROR_SUCCESS);
  EXPECT_EQ(Eval("CompositeManager_Instance():GetLaunchItems():GetCount()"), "1");
  EXPECT_EQ(Eval("(function() collectgarbage() held:SetName('kept') return held:GetName() end)()"), "kept");
  EXPECT_EQ(Eval("CompositeManager_Instance():GetLaunchItems():GetItem(0):GetName()"), "0");
  EXPECT_EQ(Eval("CompositeManager_Instance():GetLaunchItems():GetItem(-1):GetIndex()"), "-1");
}

// Only an engine group or component takes a page's preview: nil is no node,
// anything else a wrong argument.
TEST_F(LauncherScriptModuleTest, APagePreviewNeedsAnEngineNode) {
  const std::pair<const char*, const char*> cases[] = {{"nil", "false"},
                                                       {"'GizmoDock'", "error: Invalid argument 2"},
                                                       {"{}", "error: Invalid argument 2"},
                                                       {"VeloraItem()", "error: Invalid argument 2"}};
  for (const auto& [node, answer] : cases) {
    EXPECT_EQ(Eval(std::string("tostring(VeloraItem():Attach(") + node + "))"), answer) << node;
  }
}

}  // namespace
