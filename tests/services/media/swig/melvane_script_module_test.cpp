// The music module as scripts reach it: its constants, the player's one
// object and its attributes, the database it hands out, refused arguments,
// the database's refusals as Lua errors and text measured in an engine
// text element.
#include "services/media/swig/melvane_script_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/nuvex/gles_text.h"
#include "platform/nuvex/text_measure.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/library/table_layouts.h"
#include "services/media/library/views.h"
#include "services/media/music_config.h"
#include "services/media/music_database/music_tree_info.h"
#include "swig/runtime/binding_types.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace {

namespace melvane = Velora::Services::Melvane;

// Each test runs scripts in a fresh Lua state with the module loaded, on top of the dispatcher
// fixture; members are destroyed in reverse order, so script_ goes before debug_ and device_.
class MelvaneScriptTest : public velora::testing::UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    // Whatever the loader left on the Lua stack is dropped, so each Run or Eval starts from an
    // empty stack.
    luaopen_melvane_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  void TearDown() override {
    // The Lua state is closed before the base fixture tears down, undoing SetUp in reverse order.
    script_.Close();
    UiDispatcherTest::TearDown();
  }

  velora::testing::TempDeviceRoot device_;
  ce::DebugOutputCapture debug_{true};
  velora::testing::LuaScript script_;
};

TEST_F(MelvaneScriptTest, ConstantsAreTheNativeValues) {
  // Each case pairs a global's name, as scripts see it, with the C++ constant; the values are
  // widened to int64_t so constants from both namespaces fit in one table.
  const struct {
    const char* name;
    int64_t value;
  } cases[] = {
      {"CONFIG_GROUP", melvane::CONFIG_GROUP},
      {"CONFIG_ASSIGN_PLAYMEDIA_PATH", melvane::CONFIG_ASSIGN_PLAYMEDIA_PATH},
      {"CONFIG_STRING_SETTINGS_MAX", melvane::CONFIG_STRING_SETTINGS_MAX},
      {"MP_STATUS_UNKNOWN", melvane::MP_STATUS_UNKNOWN},
      {"MP_STATUS_PLAYING", melvane::MP_STATUS_PLAYING},
      {"MP_STATUS_READY", melvane::MP_STATUS_READY},
      {"MP_REPEAT_ONE", melvane::MP_REPEAT_ONE},
      {"TID_PLAYLISTSONGS", melvane::TID_PLAYLISTSONGS},
      {"VID_SONG_OF_FILEPATH", melvane::VID_SONG_OF_FILEPATH},
      {"VID_ARTISTS", melvane::VID_ARTISTS},
      {"VID_SONGS_INFO_OF_PLAYLIST", melvane::VID_SONGS_INFO_OF_PLAYLIST},
      {"FID_SONG_ALBUM_ART", melvane::FID_SONG_ALBUM_ART},
      {"FID_NOWPLAYING_ALBUM_ART", melvane::FID_NOWPLAYING_ALBUM_ART},
      {"FID_PLAYLIST_PL_FILEPATH", melvane::FID_PLAYLIST_PL_FILEPATH},
      {"FID_PLAYLISTSONGS_SONG_TITLE", melvane::FID_PLAYLISTSONGS_SONG_TITLE},
      {"SONG_STATUS_DRM_INVALID", melvane::SONG_STATUS_DRM_INVALID},
      {"FOLD_EXPANDED", Velora::database::FOLD_EXPANDED},
      {"TYPE_ALBUM", Velora::database::TYPE_ALBUM},
  };
  // The bare name is evaluated as an expression, so a missing global would print as nil and fail
  // with the case's name in the message.
  for (const auto& c : cases) EXPECT_EQ(script_.Eval(c.name), std::to_string(c.value)) << c.name;
}

TEST_F(MelvaneScriptTest, TheReadOnlyValuesOfThePlayerRefuseAssignment) {
  // Assigning to any of these three attributes must fail with exactly this message; Failure hands
  // back the error text the script raised.
  for (const char* attribute : {"Status", "CurTrackDuration", "CurTrackPosition"}) {
    EXPECT_EQ(script_.Failure(std::string("MusicPlayer_Instance().") + attribute + " = 1"),
              "This variable is immutable")
        << attribute;
  }
}

TEST_F(MelvaneScriptTest, AssigningShuffleShufflesAndTellsTheAudioManager) {
  // The mailbox setting is put at 0 before the script runs, so the test starts from a known
  // mailbox state.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kSetting, 0), S_OK);
  script_.Run("MusicPlayer_Instance().Shuffle = true");
  DWORD word = 0;
  // value starts at 9, not 0 or 1, so a read that did not fill it cannot pass the check against 1.
  DWORD value = 9;
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kCommand, &word), S_OK);
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kCommandValue, &value), S_OK);
  // Only the low 16 bits of the command word are compared with 10; the upper bits are left
  // unchecked.
  EXPECT_EQ(word & 0xFFFFu, 10u);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(script_.Eval("MusicPlayer_Instance():Database():GetIndexForShuffle(0)"), "-1");
}

TEST_F(MelvaneScriptTest, ThePlayerIsOneObjectThatCollectingDoesNotDestroy) {
  // first is dropped and a full collection runs, so a player torn down with its last script
  // reference would show up in the calls that follow.
  script_.Run(
      "first = MusicPlayer_Instance()\n"
      "same = swig_equals(first, MusicPlayer_Instance())\n"
      "first = nil\n"
      "collectgarbage('collect')\n");
  // swig_equals compares the native objects behind the two results, so true means both calls
  // reached the same player.
  EXPECT_EQ(script_.Eval("same"), "true");
  EXPECT_EQ(script_.Eval("MusicPlayer_Instance():GetCurTrackIndex()"), "0");
  EXPECT_EQ(script_.Eval("swig_type(MusicPlayer_Instance().onPositionChange)"), "zentrix::detail::ILuaEvent *");
}

TEST_F(MelvaneScriptTest, TheDatabaseKeepsThePlayersScriptObject) {
  // The local is the script's only reference to the player; after it is cleared and collected, the
  // database handed out must still answer.
  script_.Run(
      "local player = MusicPlayer_Instance()\n"
      "database = player:Database()\n"
      "player = nil\n"
      "collectgarbage('collect')\n");
  EXPECT_EQ(script_.Eval("database:GetListCount()"), "0");
  EXPECT_EQ(script_.Eval("swig_type(database)"), "Velora::database::MusicDatabase *");
}

TEST_F(MelvaneScriptTest, AnObjectOfAnotherClassIsAnInvalidArgument) {
  // Called with a dot, MusicInfo() takes the self position and argument 1 is refused; called with
  // a colon, self is argument 1, 10 is argument 2 and the misplaced MusicInfo() is argument 3.
  EXPECT_NE(
      script_.Failure("MusicDatabase().Select(MusicInfo(), 10, MusicWhereConditions())").find("Invalid argument 1"),
      std::string::npos);
  EXPECT_NE(script_.Failure("MusicDatabase():Select(10, MusicInfo())").find("Invalid argument 3"), std::string::npos);
}

TEST_F(MelvaneScriptTest, ARefusedSelectIsALuaError) {
  // Two conditions for VID_SONGS_OF_ARTIST make the database refuse the select; pcall catches the
  // Lua error so ok and message can be read back.
  script_.Run(
      "local conditions = MusicWhereConditions()\n"
      "conditions:AddCondition('a')\n"
      "conditions:AddCondition('b')\n"
      "ok, message = pcall(function() return MusicDatabase():Select(VID_SONGS_OF_ARTIST, conditions) end)\n");
  EXPECT_EQ(script_.Eval("ok"), "false");
  EXPECT_NE(script_.Eval("message").find("parameter error."), std::string::npos);
  // GetList with no conditions raises nothing and answers an empty list.
  EXPECT_EQ(script_.Eval("MusicDatabase():GetList(VID_SONGS_OF_ARTIST, MusicWhereConditions()):GetCount()"), "0");
}

TEST_F(MelvaneScriptTest, ItemsReadAndWriteTheirFields) {
  // Title is set through the attribute and read through GetTitle, Artist the other way round, so
  // both routes must reach the same field.
  script_.Run(
      "info = MusicInfo()\n"
      "info.Title = 'Song'\n"
      "info:SetArtist('Artist')\n"
      "info.State = 128\n"
      "node = MusicTreeInfo()\n"
      "node.Title = 'Node'\n"
      "data = MusicBrowseStackData()\n"
      "data.Value = 'v'\n");
  EXPECT_EQ(script_.Eval("info:GetTitle() .. info.Artist .. info.State"), "SongArtist128");
  // IsRealized and Parent are never set, so they read their defaults of false and nil.
  EXPECT_EQ(script_.Eval("info.IsRealized"), "false");
  EXPECT_EQ(script_.Eval("node.Title"), "Node");
  EXPECT_EQ(script_.Eval("node.Parent"), "nil");
  EXPECT_EQ(script_.Eval("data.Value"), "v");
}

TEST_F(MelvaneScriptTest, TextIsMeasuredInTheElementsFontAndAnElementThatWentIsRefused) {
  // The same font is measured natively below, so the script's answer can be compared with that
  // width.
  nuvex::TextFont font;
  font.size = 16;
  nuvex::GLESText element;
  element.SetFont(font);
  auto gone = std::make_unique<nuvex::GLESText>();
  // Both elements go to Lua with an own flag of 0, so Lua never deletes them; gone is freed right
  // after, leaving a script object whose element no longer exists.
  for (const auto& [name, text] : {std::pair{"element", &element}, std::pair{"gone", gone.get()}}) {
    SWIG_Lua_NewPointerObj(script_.L, text, velora::swig::TypeOf<nuvex::GLESText>(), 0);
    lua_setglobal(script_.L, name);
  }
  gone.reset();
  const int width = nuvex::MeasureText(font, u"Now playing").width;
  // A zero width would match the nil case below, so the width must be positive for the comparison
  // to mean anything.
  ASSERT_GT(width, 0);
  EXPECT_EQ(script_.Eval("MusicHelper_GetStringWidth(element, 'Now playing')"), std::to_string(width));
  // A nil element answers width 0 instead of raising an error.
  EXPECT_EQ(script_.Eval("MusicHelper_GetStringWidth(nil, 'Now playing')"), "0");
  EXPECT_NE(
      script_.Failure("MusicHelper_GetStringWidth(gone, 'Now playing')").find("The text element has been destroyed"),
      std::string::npos);
  // A MusicInfo in place of the element is refused as argument 1.
  EXPECT_NE(script_.Failure("MusicHelper_GetStringWidth(MusicInfo(), 'x')").find("Invalid argument 1"),
            std::string::npos);
}

}  // namespace
