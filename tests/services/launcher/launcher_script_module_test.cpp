// The launcher's script module as a script sees the now-playing controller
// (one controller, playback answers in the opaque "BOOL *", the watched
// values in their own classes, and a wrong self refused) and the launch
// lists the sample's launcher page uses.
#include "services/launcher/swig/launcher_script_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/registry/registry.h"
#include "platform/lua/call_context.h"
#include "platform/shell/shortcut.h"
#include "services/launcher/icon_loader.h"
#include "services/launcher/icon_loader_settings.h"
#include "services/launcher/player_controller.h"
#include "services/media/audio_manager_mailbox.h"
#include "swig/runtime/binding_values.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/nuvex/engine_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

namespace melvane = Velora::Services::Melvane;

// An expression and the exact text Eval must return for it.
struct ScriptCase {
  const char* expression;
  const char* result;
};

class LauncherScriptModuleTest : public velora::testing::UiDispatcherTest {
 protected:
  // Each test gets a fresh state with the standard libraries and the module. luaopen_launcher_svc
  // is called directly, and lua_settop(L, 0) drops whatever it left on the stack, so Eval's reads
  // at index -1 see only its own result.
  void SetUp() override {
    UiDispatcherTest::SetUp();
    L = lua_extras::NewState();
    luaL_openlibs(L);
    luaopen_launcher_svc(L);
    lua_settop(L, 0);
  }
  // The state is closed before the icon loader and the controller are shut down, and the base
  // teardown runs last, the reverse of SetUp.
  void TearDown() override {
    lua_close(L);
    Zeq::Services::Launcher::IconLoader::Shutdown();
    Zeq::Services::Launcher::PlayerController::End();
    UiDispatcherTest::TearDown();
  }

  // Wraps the expression in tostring, so every answer is a string and nil reads "nil". A chunk
  // that raises gives "error: " plus the message, which is why cases that want a bare message
  // catch it with pcall and select(2, ...).
  std::string Eval(const std::string& expression) {
    const std::string chunk = "return tostring(" + expression + ")";
    if (luaL_dostring(L, chunk.c_str()) != 0) {
      // Copied before the pop, since the pointer lua_tostring returns stays valid only while the
      // value is on the stack.
      std::string message = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + message;
    }
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }

  // The ASSERT ends only this helper, but the failure is still recorded on the test.
  static void Publish(const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, value), S_OK);
  }
  // "Song", playing at 1:00 of 3:05.
  static void PublishSong() {
    // A duration of 185 s prints as 3:05, and a position of 60 leaves 125 s, which prints as
    // -2:05.
    Publish(melvane::kStatus, melvane::kRawPlaying);
    Publish(melvane::kDuration, 185);
    Publish(melvane::kPosition, 60);
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kTitle, u"Song"), S_OK);
  }

  velora::testing::TempDeviceRoot device_;
  ce::DebugOutputCapture debug_{true};
  lua_State* L = nullptr;
};

TEST_F(LauncherScriptModuleTest, AScriptReadsAndDrivesTheController) {
  PublishSong();
  // Available 2 has only the second bit set, so IsPrevSong answers true and IsNextSong answers
  // false.
  Publish(melvane::kAvailable, 2);
  // Commands answer with the opaque BOOL pointer, while the queries give plain booleans. The raw
  // playing status reads 4, and the unpublished index reports Exists as false. Pause given a
  // number for self and LaunchAudio given a string are both refused at argument 1.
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
      {"swig_type(PlayerController_Instance().Title)", "Velora::Services::RegistryValue<Velora::string > *"},
      {"swig_type(PlayerController_Instance().Duration)",
       "Velora::Services::RegistryValue<unsigned int,Velora::string > *"},
      {"swig_type(PlayerController_Instance().Status)", "Velora::Services::RegistryValue<unsigned int > *"},
      {"select(2, pcall(PlayerController_Instance().Pause, 5))", "Invalid argument 1"},
      {"select(2, pcall(PlayerController_Instance().LaunchAudio, 'x'))", "Invalid argument 1"},
  };
  for (const auto& [expression, result] : cases) EXPECT_EQ(Eval(expression), result) << expression;
  // LoadAllSongs is the last command the cases send, since the Pause and LaunchAudio calls are
  // refused, so the low 16 bits of the command word hold its code 2.
  EXPECT_EQ(melvane::ReadMailboxDword(melvane::kCommand) & 0xFFFFu, 2u);
}

// The six now-playing values are the audio manager's to write: a script's
// SetValue or assignment leaves the mailbox as published, and the text
// kinds say so on the engine's assertion report.
TEST_F(LauncherScriptModuleTest, TheControllersValuesWriteNothingIntoTheMailbox) {
  PublishSong();
  // The index and artist are published too, so every field the snapshot reads has a known value.
  Publish(melvane::kNowPlayingIndex, 3);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kArtist, u"Band"), S_OK);
  // Captures the title, the artist and five DWORDs, the command word included, as one string. A
  // write to any of these, or a command sent, makes it differ from published.
  const auto mailbox = [] {
    std::u16string title, artist;
    ce::RegistryReadString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kTitle, &title);
    ce::RegistryReadString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kArtist, &artist);
    // Each char16_t is narrowed to a char, which leaves the ASCII texts used here unchanged.
    std::string text = std::string(title.begin(), title.end()) + "|" + std::string(artist.begin(), artist.end());
    for (const char16_t* name :
         {melvane::kStatus, melvane::kNowPlayingIndex, melvane::kDuration, melvane::kPosition, melvane::kCommand}) {
      text += "|" + std::to_string(melvane::ReadMailboxDword(name));
    }
    return text;
  };
  const std::string published = mailbox();
  struct WriteCase {
    const char* write;
    bool reported;  // on the assertion report
  };
  // The four text-valued kinds are expected on the report, and the two number-valued ones,
  // PlayingIndex and Status, are not; all ten must leave the mailbox as published.
  const WriteCase cases[] = {{"p.Title:SetValue('Other')", true},
                             {"p.Title.Value = 'Other'", true},
                             {"p.ArtistName:SetValue('Other')", true},
                             {"p.ArtistName.Value = 'Other'", true},
                             {"p.RemainTime:SetValue('-0:01')", true},
                             {"p.Duration.Value = '9:59'", true},
                             {"p.PlayingIndex:SetValue(7)", false},
                             {"p.PlayingIndex.Value = 7", false},
                             {"p.Status:SetValue(3)", false},
                             {"p.Status.Value = 3", false}};
  for (const auto& [write, reported] : cases) {
    // A new collector for each case, so only the traces of this one write are searched.
    const velora::testing::TraceCollector traces;
    // The write runs as a statement inside a function that returns 'done', which fits Eval's
    // return-tostring wrapper; an error in the write would turn the answer into "error: ...".
    EXPECT_EQ(Eval(std::string("(function() local p = PlayerController_Instance() ") + write + " return 'done' end)()"),
              "done")
        << write;
    EXPECT_EQ(mailbox(), published) << write;
    const bool asserted = std::ranges::any_of(traces.Texts(), [](const std::string& text) {
      return text.find("_unconverter != NULL || _setter != NULL") != std::string::npos;
    });
    EXPECT_EQ(asserted, reported) << write;
  }
  // After all ten writes, the reads still give the published title and the playing status's 4.
  EXPECT_EQ(Eval("PlayerController_Instance().Title.Value .. ' ' .. PlayerController_Instance().Status.Value"),
            "Song 4");
}

TEST_F(LauncherScriptModuleTest, ShortcutsAreCountedNamedAndLaunched) {
  // The target and an empty shortcut file are written first, and WriteShortcut then points the
  // shortcut at the target.
  velora::testing::WriteHostFileBytes(u"\\Program Files\\Notes\\Notes.exe", "x");
  velora::testing::WriteHostFileBytes(u"\\Windows\\Start Menu\\Programs\\Notes.lnk", "");
  shell::WriteShortcut(u"\\Windows\\Start Menu\\Programs\\Notes.lnk", {u"\\Program Files\\Notes\\Notes.exe", u"", u""});
  // One shortcut gives a count of 1, and GetItem(1), one past the end, answers an item whose index
  // is -1.
  EXPECT_EQ(
      Eval("(function() local list = ProgramFolderManager_Instance():GetLaunchItems()\n"
           "return list:GetCount() .. ' ' .. list:GetItem(0):GetName() .. ' ' .. list:GetItem(1):GetIndex() end)()"),
      "1 Notes -1");
  // Four backslashes in the C++ literal become two in the Lua text and one in the path. The
  // existing shortcut launches and answers true, the missing one answers false, and the journal
  // records both outcomes.
  EXPECT_EQ(Eval("tostring(ProgramFolderItem('Notes', '\\\\Windows\\\\Start Menu\\\\Programs\\\\Notes.lnk'):Launch())"
                 " .. ' ' .. tostring(ProgramFolderItem('Gone', '\\\\Gone.lnk'):Launch())"),
            "true false");
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"open \\Program Files\\Notes\\Notes.exe", "open failed \\Gone.lnk"}));
}

TEST_F(LauncherScriptModuleTest, AStoredCompositeEntryIsAnnouncedToTheScript) {
  // One stored entry sits in slot 0. The handler appends each index that OnUpdate passes, so "0"
  // means exactly one announcement, for that entry.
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
  // Update also wrote the new name back to the entry's registry value.
  EXPECT_EQ(stored, u"Edited");
}

// Run under the address sanitizer too: the held item must stay a live object.
TEST_F(LauncherScriptModuleTest, AScriptsItemOutlivesAReReadThatDropsIt) {
  // Two entries, each named after its own slot.
  for (const char16_t* slot : {u"0", u"1"}) {
    const std::u16string key = std::u16string(u"Software\\Zeq\\Velora\\ProgramLauncher\\") + slot;
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"DispName", slot), S_OK);
  }
  EXPECT_EQ(Eval("(function() held = CompositeManager_Instance():GetLaunchItems():GetItem(1) "
                 "return held:GetName() end)()"),
            "1");
  // With slot 1's key gone, the next re-read lists one item, yet the item the script holds as held
  // still takes a name after a full collection.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\ProgramLauncher\\1"), ERROR_SUCCESS);
  EXPECT_EQ(Eval("CompositeManager_Instance():GetLaunchItems():GetCount()"), "1");
  EXPECT_EQ(Eval("(function() collectgarbage() held:SetName('kept') return held:GetName() end)()"), "kept");
  EXPECT_EQ(Eval("CompositeManager_Instance():GetLaunchItems():GetItem(0):GetName()"), "0");
  // A position before the list answers an item with index -1.
  EXPECT_EQ(Eval("CompositeManager_Instance():GetLaunchItems():GetItem(-1):GetIndex()"), "-1");
}

// A launcher list's generator answers a position outside the list with the
// collection's empty item, as the collection does, and writing into that
// item changes no item of the list; with no collection bound it refuses.
TEST_F(LauncherScriptModuleTest, AGeneratorAnswersAPositionOutsideTheListWithTheEmptyItem) {
  // One composite entry and no phone entries, hence "1 0".
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\ProgramLauncher\\0", u"DispName", u"Zero"),
            S_OK);
  ASSERT_EQ(Eval("(function() composites = CompositeLibraryGenerator(CompositeManager_Instance():GetLaunchItems(), "
                 "nil, '', -1)\n"
                 "phones = PhoneLibraryGenerator(PhoneManager_Instance():GetLaunchItems(), nil, '', -1)\n"
                 "return composites.Collection:GetCount() .. ' ' .. phones.Collection:GetCount() end)()"),
            "1 0");
  // Position 1 is past the single composite and -1 is before it; both give the empty item, with
  // index -1, an empty name and not read-only. Writing a name into it leaves item 0, the count and
  // the next GetData(1) unchanged. The empty phone list answers the same for 0, and once its
  // Collection is nil, GetData raises.
  const ScriptCase cases[] = {
      {"composites:GetData(0):GetName()", "Zero"},
      {"composites:GetData(1):GetIndex()", "-1"},
      {"'[' .. composites:GetData(1):GetName() .. ']'", "[]"},
      {"composites:GetData(-1):GetIndex()", "-1"},
      {"tostring(composites:GetData(5):GetReadOnly())", "false"},
      {"(function() composites:GetData(1):SetName('Written') return composites:GetData(0):GetName() .. ' [' .. "
       "composites:GetData(1):GetName() .. '] ' .. CompositeManager_Instance():GetLaunchItems():GetCount() end)()",
       "Zero [] 1"},
      {"phones:GetData(0):GetIndex()", "-1"},
      {"(function() phones.Collection = nil return select(2, pcall(phones.GetData, phones, 0)) end)()",
       "CollectionView no collection is bound"},
  };
  for (const auto& [expression, result] : cases) EXPECT_EQ(Eval(expression), result) << expression;
}

// Only an engine group or component takes a page's preview: nil is no node,
// anything else a wrong argument.
TEST_F(LauncherScriptModuleTest, APagePreviewNeedsAnEngineNode) {
  // There is no pcall here, so a refused node comes back with Eval's "error: " prefix; argument 2
  // is the node because self is argument 1.
  const std::pair<const char*, const char*> cases[] = {{"nil", "false"},
                                                       {"'GizmoDock'", "error: Invalid argument 2"},
                                                       {"{}", "error: Invalid argument 2"},
                                                       {"VeloraItem()", "error: Invalid argument 2"}};
  for (const auto& [node, answer] : cases) {
    EXPECT_EQ(Eval(std::string("tostring(VeloraItem():Attach(") + node + "))"), answer) << node;
  }
}

// What scripts hand the module's items and managers, and what they get back.
TEST_F(LauncherScriptModuleTest, ItemsAndManagersTakeScriptValuesAsTheModuleConvertsThem) {
  // SetIndex rounds down, so 2.7 becomes 2 and -0.5 becomes -1, not 0. A nil name reads back
  // empty, numbers given to ProgramFolderItem come back as text, and one argument or two tables
  // match no constructor.
  const ScriptCase cases[] = {
      {"(function() local i = ProgramItem() i:SetIndex(2.7) return i:GetIndex() end)()", "2"},
      {"(function() local i = ProgramItem() i:SetIndex(-0.5) return i:GetIndex() end)()", "-1"},
      {"(function() local i = PhoneItem() i:SetName('x') i:SetName(nil) return '[' .. i:GetName() .. ']' end)()", "[]"},
      {"(function() local i = ProgramFolderItem('Notes', '\\\\N.lnk') return i:GetName() .. i:GetPath() .. "
       "i:GetIndex() end)()",
       "Notes\\N.lnk-1"},
      {"ProgramFolderItem(1, 2):GetPath()", "2"},
      {"ProgramFolderItem():GetIndex()", "-1"},
      {"select(2, pcall(ProgramFolderItem, 'Notes'))", "No matching function for overloaded 'new_ProgramFolderItem'"},
      {"select(2, pcall(ProgramFolderItem, {}, {}))", "No matching function for overloaded 'new_ProgramFolderItem'"},
      {"select(2, pcall(ProgramManager_Instance().Update, ProgramManager_Instance(), CompositeItem()))",
       "Invalid argument 2"},
      {"select(2, pcall(function() ProgramManager_Instance().OnUpdate = 1 end))",
       "Attempt to set immutable variable: OnUpdate"},
      {"select(2, pcall(function() AsyncIconLoader().OnComplete = 1 end))",
       "Attempt to set immutable variable: OnComplete"},
      {"CompositeItem().ReadOnly", "false"},
      {"(function() local i = OperatorItem() i:SetIconPath('\\\\p.png') return i:GetIconPath() end)()", "\\p.png"},
      {"swig_type(ProgramLibraryGenerator)", "function"},
      {"AsyncIconLoader():GetImage()", "nil"},
  };
  for (const auto& [expression, result] : cases) EXPECT_EQ(Eval(expression), result) << expression;
}

// Updating with no item stores nothing and tells no one; with a phone item
// the phone list refuses and still tells its listeners.
TEST_F(LauncherScriptModuleTest, UpdateWithoutAnItemDoesNothing) {
  // Update(nil) answers false and fires nothing. Update with a phone item also answers false but
  // fires once with -1, so heard holds exactly "-1".
  EXPECT_EQ(Eval("(function() heard = {}\n"
                 "PhoneManager_Instance().OnUpdate:Connect(function(index) heard[#heard + 1] = index end)\n"
                 "local none = PhoneManager_Instance():Update(nil)\n"
                 "local phone = PhoneManager_Instance():Update(PhoneItem())\n"
                 "return tostring(none) .. ' ' .. tostring(phone) .. ' ' .. table.concat(heard, ',') end)()"),
            "false false -1");
}

// The active index is the process's: a second state reads what the first set.
TEST_F(LauncherScriptModuleTest, TheActiveIndexIsSharedByEveryState) {
  EXPECT_EQ(Eval("ProgramItem_GetActiveIndex()"), "-1");
  // A second state with the module opened sets the index and is closed before the first state
  // reads it back.
  lua_State* other = lua_extras::NewState();
  luaL_openlibs(other);
  luaopen_launcher_svc(other);
  ASSERT_EQ(luaL_dostring(other, "ProgramItem_SetActiveIndex(4)"), 0);
  lua_close(other);
  EXPECT_EQ(Eval("ProgramItem_GetActiveIndex()"), "4");
  // Set back to -1, since the value outlives this fixture's state and would otherwise carry into
  // later tests in the process.
  EXPECT_EQ(Eval("(function() ProgramItem_SetActiveIndex(-1) return ProgramItem_GetActiveIndex() end)()"), "-1");
}

// A handler with a context hears (context, loader, 1) for a file with an
// icon and (context, loader, 0) for one without, after BeginLoadIcon returned.
TEST_F(LauncherScriptModuleTest, AnIconRequestCompletesWithTheLoaderAndWhetherAnImageWasMade) {
  // IconFirstWaitMs is set to 0; the script below must still return with heard empty, so neither
  // handler has run by the time BeginLoadIcon returns.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, Zeq::Services::Launcher::kLauncherSettingsKey, u"IconFirstWaitMs", 0),
            S_OK);
  velora::testing::WriteHostFileBytes(u"\\Apps\\a.exe", "x");
  // a.exe has a picture beside it as a.exe.png, while none.exe has no file at all.
  velora::testing::WritePicture(u"\\Apps\\a.exe.png", velora::testing::FourByTwo());
  // The path given to Connect comes back as the handler's context, and who is compared with the
  // loader that made the request.
  ASSERT_EQ(Eval("(function() heard = {}\n"
                 "for _, path in ipairs({'\\\\Apps\\\\a.exe', '\\\\Apps\\\\none.exe'}) do\n"
                 "  local loader = AsyncIconLoader()\n"
                 "  loader.OnComplete:Connect(function(context, who, made)\n"
                 "    heard[#heard + 1] = context .. ' ' .. tostring(swig_equals(who, loader)) .. ' ' .. made ..\n"
                 "      ' ' .. tostring(who:GetImage() ~= nil)\n"
                 "  end, path)\n"
                 "  loader:BeginLoadIcon(path)\n"
                 "end\n"
                 "return #heard end)()"),
            "0");
  // PumpUntil pumps messages until both handlers have run, and the ASSERT stops the test if they
  // never do.
  ASSERT_TRUE(velora::testing::PumpUntil([this] { return Eval("#heard") == "2"; }));
  EXPECT_EQ(Eval("heard[1]"), "\\Apps\\a.exe true 1 true");
  EXPECT_EQ(Eval("heard[2]"), "\\Apps\\none.exe true 0 false");
}

// Run under the address sanitizer too: an item and its icon that a script
// holds stay whole after a re-read drops the item and ClearIcon drops the icon.
TEST_F(LauncherScriptModuleTest, AHeldItemAndIconOutliveAReReadAndClearIcon) {
  velora::testing::WriteHostFileBytes(u"\\Apps\\a.exe", "x");
  velora::testing::WritePicture(u"\\Apps\\a.exe.png", velora::testing::FourByTwo());
  velora::testing::WriteHostFileBytes(u"\\Windows\\Start Menu\\Programs\\A.lnk", "");
  // A shortcut pointing at a.exe, whose picture becomes the first item's icon.
  ASSERT_TRUE(shell::WriteShortcut(u"\\Windows\\Start Menu\\Programs\\A.lnk", {u"\\Apps\\a.exe", u"", u""}));
  EXPECT_EQ(Eval("(function() item = ProgramFolderManager_Instance():GetLaunchItems():GetItem(0)\n"
                 "icon = item:GetIcon()\n"
                 "return swig_type(icon) end)()"),
            "nuvex::Image *");
  // Removing the shortcut through its mapped host path leaves the next re-read with no items.
  std::filesystem::remove(*ce::MapPath(u"\\Windows\\Start Menu\\Programs\\A.lnk"));
  // ClearIcon drops the item's icon and the re-read drops the item, yet after a full collection
  // the held item still answers its name, and its icon reads nil.
  EXPECT_EQ(Eval("(function() item:ClearIcon()\n"
                 "local count = ProgramFolderManager_Instance():GetLaunchItems():GetCount()\n"
                 "collectgarbage()\n"
                 "return count .. ' ' .. item:GetName() .. ' ' .. tostring(item:GetIcon() == nil) end)()"),
            "0 A true");
  // The held icon is still the image it was.
  lua_getglobal(L, "icon");
  // The held icon global still converts to an Image, and that Image reports a positive width.
  const nuvex::Image* icon = velora::swig::ToObject<nuvex::Image>(L, -1);
  lua_pop(L, 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_GT(icon->GetWidth(), 0);
}

}  // namespace
