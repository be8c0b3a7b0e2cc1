// The launch lists as the sample's launcher page uses them from a script:
// managers, their collections and items, launching and storing an entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/lua/call_context.h"
#include "platform/shell/shortcut.h"
#include "services/launcher/swig/launcher_script_module.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

// Each test gets a fresh Lua state with the standard libraries and the launcher module, on a
// temporary device root.
class LaunchListScriptTest : public velora::testing::UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    L = lua_extras::NewState();
    luaL_openlibs(L);
    luaopen_launcher_svc(L);
    // Empties the stack of whatever opening the libraries left, so Run reads only its chunk's
    // result.
    lua_settop(L, 0);
  }
  void TearDown() override {
    lua_close(L);
    UiDispatcherTest::TearDown();
  }

  // Runs one chunk. On error it pops the message and returns it after "error: ". Otherwise it
  // returns the top value as text, or "?" if that value is neither a string nor a number, and then
  // empties the stack.
  std::string Run(const std::string& chunk) {
    if (luaL_dostring(L, chunk.c_str()) != 0) {
      std::string message = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + message;
    }
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_settop(L, 0);
    return text;
  }

  velora::testing::TempDeviceRoot device_;
  ce::DebugOutputCapture debug_{true};
  lua_State* L = nullptr;
};

TEST_F(LaunchListScriptTest, ShortcutsAreCountedNamedAndLaunched) {
  velora::testing::WriteHostFileBytes(u"\\Program Files\\Notes\\Notes.exe", "x");
  velora::testing::WriteHostFileBytes(u"\\Windows\\Start Menu\\Programs\\Notes.lnk", "");
  shell::WriteShortcut(u"\\Windows\\Start Menu\\Programs\\Notes.lnk", {u"\\Program Files\\Notes\\Notes.exe", u"", u""});
  // One shortcut gives a count of 1. GetItem(1) lies past the end and still yields an item, whose
  // index is -1.
  EXPECT_EQ(Run("local list = ProgramFolderManager_Instance():GetLaunchItems()\n"
                "return list:GetCount() .. ' ' .. list:GetItem(0):GetName() .. ' ' .. list:GetItem(1):GetIndex()"),
            "1 Notes -1");
  // Each "\\\\" in the C++ literal reaches Lua as "\\", which Lua reads as one backslash.
  EXPECT_EQ(
      Run("return tostring(ProgramFolderItem('Notes', '\\\\Windows\\\\Start Menu\\\\Programs\\\\Notes.lnk'):Launch())"
          " .. ' ' .. tostring(ProgramFolderItem('Gone', '\\\\Gone.lnk'):Launch())"),
      "true false");
  // The shortcut opens its target with no arguments, since its second field is empty. The missing
  // .lnk is logged as a failed open.
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"open \\Program Files\\Notes\\Notes.exe", "open failed \\Gone.lnk"}));
}

// One composite slot, 0, is stored. The script's handler appends each index OnUpdate fires with,
// so "true 0" means Update succeeded and announced index 0. The registry check then shows the edit
// was written back.
TEST_F(LaunchListScriptTest, AStoredCompositeEntryIsAnnouncedToTheScript) {
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\ProgramLauncher\\0", u"DispName", u"Zero"),
            S_OK);
  EXPECT_EQ(Run("manager = CompositeManager_Instance()\n"
                "heard = ''\n"
                "manager.OnUpdate:Connect(function(index) heard = heard .. index end)\n"
                "local item = manager:GetLaunchItems():GetItem(0)\n"
                "item:SetName('Edited')\n"
                "return tostring(manager:Update(item)) .. ' ' .. heard"),
            "true 0");
  std::u16string stored;
  ASSERT_EQ(
      ce::RegistryReadString(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\ProgramLauncher\\0", u"DispName", &stored),
      S_OK);
  EXPECT_EQ(stored, u"Edited");
}

}  // namespace
