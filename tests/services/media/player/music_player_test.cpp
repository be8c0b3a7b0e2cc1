// The music player against a mailbox on a temporary device, with a window
// of the audio manager's name standing for the running program: what
// StartPlay and PlayPause send for each status, the events each watched
// value fires on the UI thread, the shuffle and the current track's tags.
#include "services/media/player/music_player.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"
#include "services/media/library/library_writer.h"
#include "services/media/library/music_tables_database.h"
#include "services/media/player/acmv.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace melvane = Velora::Services::Melvane;

namespace {

using melvane::MusicPlayer;

// Tests MusicPlayer over AcMV and the music tables of a temporary device, with registry values
// standing in for what the audio manager publishes. A window carrying the audio manager's window
// name stays open throughout. A Recorder connected to every player signal turns each event into
// one text line and notes whether any fired off the UI thread. Tests publish mailbox values and
// call the player. They then either read back the command it wrote, or pump the UI dispatcher
// until a sentinel event arrives and collect the events in between. kMusicSettingsKey is the
// settings key whose media-path value the player also watches.
constexpr char16_t kMusicSettingsKey[] = u"Software\\Zeq\\Velora\\Music";
// The searching value EventsUntilSentinel publishes last; its event marks the end of a test's own
// events.
constexpr DWORD kSentinel = 99;

// The audio manager's window, so that no start of the program is attempted.
class AudioManagerWindow {
 public:
  // A 1x1 top-level window of a private class with default message handling, titled with the audio
  // manager's window name.
  AudioManagerWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"MusicPlayerTestAudioManager";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0,
                              u"MusicPlayerTestAudioManager",
                              melvane::kAudioManagerWindow,
                              0,
                              0,
                              0,
                              1,
                              1,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr);
  }
  ~AudioManagerWindow() {
    DestroyWindow(window_);
    UnregisterClassW(u"MusicPlayerTestAudioManager", nullptr);
  }

 private:
  HWND window_ = nullptr;
};

// Each event as one line, and whether every one fired on the UI thread.
struct Recorder {
  std::vector<std::string> lines;
  bool offUiThread = false;

  // offUiThread is never reset, so a single event fired off the UI thread anywhere in a test shows
  // up at the end.
  void Add(std::string line) {
    if (!OnUiThread()) offUiThread = true;
    lines.push_back(std::move(line));
  }
  static std::string Utf8(const Velora::string& text) { return ce::Utf16ToUtf8(text.view()); }
  // The fraction goes through std::to_string, which prints six decimals: 0.375 becomes "0.375000".
  void Position(Velora::string elapsed, Velora::string remaining, double fraction) {
    Add("position " + Utf8(elapsed) + " " + Utf8(remaining) + " " + std::to_string(fraction));
  }
  void Duration(Velora::string text, unsigned int seconds) {
    Add("duration " + Utf8(text) + " " + std::to_string(seconds));
  }
  void Status(melvane::MP_STATUS status) { Add("status " + std::to_string(status)); }
  void Index(int index) { Add("index " + std::to_string(index)); }
  void Setting(melvane::MP_REPEAT_STATUS repeat, bool shuffle) {
    Add("setting " + std::to_string(repeat) + " " + (shuffle ? "on" : "off"));
  }
  void List() { Add("list"); }
  void Searching(int value) { Add("searching " + std::to_string(value)); }
  void Message(Velora::string text) { Add("message " + Utf8(text)); }
  void Path(Velora::string path) { Add("path " + Utf8(path)); }
};

using Value = std::variant<DWORD, std::u16string>;

// Picks the registry setter by the variant's alternative, so a case can publish either a number or
// a text.
void Write(const char16_t* key, const char16_t* name, const Value& value) {
  if (const auto* number = std::get_if<DWORD>(&value)) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, name, *number), S_OK);
  } else {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key, name, std::get<std::u16string>(value).c_str()), S_OK);
  }
}

void Publish(const char16_t* name, const Value& value) { Write(melvane::kMailboxKey, name, value); }

class MusicPlayerTest : public velora::testing::UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    std::string error;
    // Four songs, all by "Art" on "Alb", stored at \m\1.mp3 to \m\4.mp3 and titled One to Four.
    // The tests below rely on these titles and paths, on the single artist and on the count of
    // four.
    const auto library = melvane::ParseLibraryDescription(
        "song\tdevice\t1\t\\m\\1.mp3\tOne\tArt\tAlb\tG\tC\n"
        "song\tdevice\t2\t\\m\\2.mp3\tTwo\tArt\tAlb\tG\tC\n"
        "song\tdevice\t3\t\\m\\3.mp3\tThree\tArt\tAlb\tG\tC\n"
        "song\tdevice\t4\t\\m\\4.mp3\tFour\tArt\tAlb\tG\tC\n",
        &error);
    ASSERT_TRUE(library && melvane::WriteLibrary(*library, &error)) << error;
    ASSERT_TRUE(tables_.init());
    tables_.storageNames().CallBack_ModifyStorageNames(nullptr, 0);
  }
  void TearDown() override {
    // The player, whose events fire on the UI thread, is released before that thread's dispatcher
    // is torn down.
    player_.reset();
    UiDispatcherTest::TearDown();
  }

  MusicPlayer& Player() {
    // The player is made on first use, so a test can publish values first and have the player
    // start from them, as ChangeCase's before list does.
    if (!player_) {
      // Every signal is connected to its matching Recorder method, so each event the player fires
      // becomes one line.
      player_.emplace(&backend_, tables_, [] { return 1u; });
      MusicPlayer& player = *player_;
      player.onPositionChange.Connect(&recorder_, &Recorder::Position);
      player.onDurationChange.Connect(&recorder_, &Recorder::Duration);
      player.onPlayStatusChange.Connect(&recorder_, &Recorder::Status);
      player.onPlayingIndexChange.Connect(&recorder_, &Recorder::Index);
      player.onSettingChange.Connect(&recorder_, &Recorder::Setting);
      player.onListChange.Connect(&recorder_, &Recorder::List);
      player.onMediaSearching.Connect(&recorder_, &Recorder::Searching);
      player.onMessageStr.Connect(&recorder_, &Recorder::Message);
      player.onPlaySpecificMediaPath.Connect(&recorder_, &Recorder::Path);
    }
    return *player_;
  }

  // The events up to the sentinel, which a later change than the test's
  // fires, so that an event that should not come would have come before it.
  std::vector<std::string> EventsUntilSentinel() {
    Publish(melvane::kMediaSearching, kSentinel);
    const std::string sentinel = "searching " + std::to_string(kSentinel);
    while (recorder_.lines.empty() || recorder_.lines.back() != sentinel) Pump(1);
    // The sentinel's own line is dropped and the record is cleared, so the next call starts empty.
    std::vector<std::string> events(recorder_.lines.begin(), recorder_.lines.end() - 1);
    recorder_.lines.clear();
    return events;
  }

  static std::optional<DWORD> Read(const char16_t* name) {
    DWORD value = 0;
    if (RegistryGetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, &value) != S_OK) return std::nullopt;
    return value;
  }
  // The code of the last command; nullopt when none was sent.
  static std::optional<DWORD> LastCode() {
    const auto word = Read(melvane::kCommand);
    if (!word) return std::nullopt;
    return *word & 0xFFFFu;
  }

  // device_ is declared first, so the temporary device exists before the window, tables, back end
  // and player are made. player_ comes last and would be destroyed first.
  velora::testing::TempDeviceRoot device_;
  ce::DebugOutputCapture debug_{true};
  AudioManagerWindow window_;
  melvane::Database tables_;
  melvane::AcMV backend_;
  Recorder recorder_;
  std::optional<MusicPlayer> player_;
};

struct StartCase {
  const char* name;
  std::optional<DWORD> raw;  // nullopt: no status published
  bool result;
  std::optional<DWORD> code;
};

class StartPlayTest : public MusicPlayerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPlayTest, TheRawStatusDecidesWhatIsSent) {
  const StartCase& c = GetParam();
  Publish(melvane::kVolume, 40u);
  // When raw is nullopt nothing is published, so the player finds no readable status.
  if (c.raw) Publish(melvane::kStatus, *c.raw);
  EXPECT_EQ(Player().StartPlay(), c.result);
  EXPECT_EQ(LastCode(), c.code);
}

// Raw 2 sends code 2, raw 5 and 6 send code 1, and raw 4 answers true without sending anything.
// Raw 0, 1, 3 and 7, and an unreadable status, all answer false and send nothing.
INSTANTIATE_TEST_SUITE_P(Statuses, StartPlayTest,
                         ::testing::Values(StartCase{"Ready", 2, true, 2}, StartCase{"Playing", 4, true, std::nullopt},
                                           StartCase{"Paused", 5, true, 1}, StartCase{"Stopped", 6, true, 1},
                                           StartCase{"Zero", 0, false, std::nullopt},
                                           StartCase{"Searching", 1, false, std::nullopt},
                                           StartCase{"NoMusic", 3, false, std::nullopt},
                                           StartCase{"Closed", 7, false, std::nullopt},
                                           StartCase{"Unreadable", std::nullopt, false, std::nullopt}),
                         [](const auto& info) { return info.param.name; });

struct PlayPauseCase {
  const char* name;
  DWORD raw;
  melvane::MP_STATUS hooked;
  bool result;
  std::optional<DWORD> code;
};

class PlayPauseTest : public MusicPlayerTest, public ::testing::WithParamInterface<PlayPauseCase> {};

TEST_P(PlayPauseTest, TheHookReadsTheStatusFirst) {
  const PlayPauseCase& c = GetParam();
  Publish(melvane::kStatus, c.raw);
  // The player starts unhooked. The first PlayPause hooks it and reads the status while doing so,
  // which is why GetStatus afterwards already holds the mapped value.
  ASSERT_FALSE(Player().IsHooked());
  EXPECT_EQ(Player().PlayPause(), c.result);
  EXPECT_EQ(Player().GetStatus(), c.hooked);
  EXPECT_TRUE(Player().IsHooked());
  EXPECT_EQ(LastCode(), c.code);
}

// Raw 4 sends code 3, and raw 6 and 5 send code 1. Raw 2 and 3 answer false and send nothing. The
// player ends up hooked in every case, whatever the answer.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PlayPauseTest,
    ::testing::Values(PlayPauseCase{"PlayingPauses", 4, melvane::MP_STATUS_PLAYING, true, 3},
                      PlayPauseCase{"StoppedPlays", 6, melvane::MP_STATUS_STOPPED, true, 1},
                      PlayPauseCase{"PausedPlays", 5, melvane::MP_STATUS_PAUSED, true, 1},
                      PlayPauseCase{"ReadySendsNothing", 2, melvane::MP_STATUS_READY, false, std::nullopt},
                      PlayPauseCase{"NoMusicSendsNothing", 3, melvane::MP_STATUS_NOMUSIC, false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// key and value name the registry value to change, changed is what gets written there, and events
// lists every line expected before the sentinel.
struct ChangeCase {
  const char* name;
  std::vector<std::pair<const char16_t*, Value>> before;  // published before the player exists
  const char16_t* key;
  const char16_t* value;
  Value changed;
  std::vector<std::string> events;
};

class ChangeTest : public MusicPlayerTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, EachChangeFiresItsEventOnTheUiThread) {
  const ChangeCase& c = GetParam();
  for (const auto& [name, value] : c.before) Publish(name, value);
  // The player must exist before the change, so that the change is one it sees happen.
  Player();
  Write(c.key, c.value, c.changed);
  EXPECT_EQ(EventsUntilSentinel(), c.events);
  EXPECT_FALSE(recorder_.offUiThread);
}

const char16_t* const kMailbox = melvane::kMailboxKey;

// With duration 200 and position 75, elapsed is 1:15, remaining is -2:05 (125 s) and the fraction
// is 75/200 = 0.375. Duration 0 gives a zero fraction, and a position past the end gives empty
// texts. Duration 3600 shows as -60:00, with minutes not split into hours. A raw status fires one
// less (7 gives 6, 4 gives 3), while 0 and 8 fire nothing. Setting 0x46 fires repeat 1 with
// shuffle on, and 0x40 fires repeat 2 with shuffle off. A title change, an empty message and an
// empty media path fire nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, ChangeTest,
    ::testing::Values(
        ChangeCase{"Position",
                   {{melvane::kDuration, 200u}},
                   kMailbox,
                   melvane::kPosition,
                   75u,
                   {"position 1:15 -2:05 0.375000"}},
        ChangeCase{"PositionOfNothing",
                   {{melvane::kDuration, 0u}},
                   kMailbox,
                   melvane::kPosition,
                   0u,
                   {"position 0:00 -0:00 0.000000"}},
        ChangeCase{"PositionPastTheEnd",
                   {{melvane::kDuration, 200u}},
                   kMailbox,
                   melvane::kPosition,
                   210u,
                   {"position   0.000000"}},
        ChangeCase{"Duration", {}, kMailbox, melvane::kDuration, 3600u, {"duration -60:00 3600"}},
        ChangeCase{"Setting", {}, kMailbox, melvane::kSetting, 0x46u, {"setting 1 on"}},
        ChangeCase{"SettingOff", {}, kMailbox, melvane::kSetting, 0x40u, {"setting 2 off"}},
        ChangeCase{"Closed", {}, kMailbox, melvane::kStatus, 7u, {"status 6"}},
        ChangeCase{"Playing", {}, kMailbox, melvane::kStatus, 4u, {"status 3"}},
        ChangeCase{"StatusZero", {}, kMailbox, melvane::kStatus, 0u, {}},
        ChangeCase{"StatusEight", {}, kMailbox, melvane::kStatus, 8u, {}},
        ChangeCase{"Index", {}, kMailbox, melvane::kNowPlayingIndex, 3u, {"index 3"}},
        ChangeCase{"Playlists", {}, kMailbox, melvane::kUserPlaylistUpdate, 5u, {"list"}},
        ChangeCase{"Media", {}, kMailbox, melvane::kMediaUpdate, 5u, {"list"}},
        ChangeCase{"Title", {}, kMailbox, melvane::kTitle, std::u16string(u"Song"), {}},
        ChangeCase{"Message", {}, kMailbox, melvane::kMessageString, std::u16string(u"Hello"), {"message Hello"}},
        ChangeCase{"EmptyMessage", {}, kMailbox, melvane::kMessageString, std::u16string(), {}},
        ChangeCase{"MediaPath",
                   {},
                   kMusicSettingsKey,
                   u"assign_playmedia_path",
                   std::u16string(u"\\m\\1.mp3"),
                   {"path \\m\\1.mp3"}},
        ChangeCase{"EmptyMediaPath", {}, kMusicSettingsKey, u"assign_playmedia_path", std::u16string(), {}}),
    [](const auto& info) { return info.param.name; });

// Four changes made before any pumping arrive as four events in the same order, with raw status 5
// firing status 4.
TEST_F(MusicPlayerTest, EventsFireInTheOrderOfTheChanges) {
  Publish(melvane::kDuration, 200u);
  Player();
  Publish(melvane::kStatus, 4u);
  Publish(melvane::kPosition, 75u);
  Publish(melvane::kNowPlayingIndex, 2u);
  Publish(melvane::kStatus, 5u);
  EXPECT_EQ(EventsUntilSentinel(),
            (std::vector<std::string>{"status 3", "position 1:15 -2:05 0.375000", "index 2", "status 4"}));
}

// Raw 7 unhooks the player and leaves it at MP_STATUS_CLOSE. Setting 0x46 marks the database as
// shuffled as well as firing the setting event.
TEST_F(MusicPlayerTest, AClosedStatusUnhooksAndASettingMarksTheListShuffled) {
  Publish(melvane::kStatus, 4u);
  ASSERT_TRUE(Player().Hook());
  Publish(melvane::kStatus, 7u);
  Publish(melvane::kSetting, 0x46u);
  EXPECT_EQ(EventsUntilSentinel(), (std::vector<std::string>{"status 6", "setting 1 on"}));
  EXPECT_FALSE(Player().IsHooked());
  EXPECT_EQ(Player().GetStatus(), melvane::MP_STATUS_CLOSE);
  EXPECT_TRUE(Player().Database().Shuffled());
}

TEST_F(MusicPlayerTest, LaunchWhileHookedRereadsNoPlaceholder) {
  Publish(melvane::kStatus, 4u);
  Publish(melvane::kUnknownArtist, std::u16string(u"Nobody"));
  ASSERT_TRUE(Player().Launch());
  ASSERT_TRUE(Player().Hook());
  Publish(melvane::kUnknownArtist, std::u16string(u"Someone"));
  // Once the player is hooked, Launch answers false and the changed unknown-artist placeholder is
  // not read.
  EXPECT_FALSE(Player().Launch());
  // Selecting the artist groups still yields one group: the single artist all four songs share.
  ASSERT_TRUE(Player().Database().SelectGroup(
      melvane::VID_ARTISTS, melvane::FID_SONG_ARTIST, Velora::database::MusicWhereConditions()));
  EXPECT_EQ(Player().Database().GetCurGroupList()->GetCount(), 1u);
}

class LoadedPlayerTest : public MusicPlayerTest {
 protected:
  void SetUp() override {
    MusicPlayerTest::SetUp();
    Velora::database::MusicWhereConditions artist;
    artist.AddCondition(u"Art");
    // Selects the songs of "Art", which are all four songs, at positions 0 to 3.
    ASSERT_TRUE(Player().Database().Select(melvane::VID_SONGS_OF_ARTIST, artist));
  }
};

TEST_F(LoadedPlayerTest, ShuffleOffRestoresTheOrderAndSendsZero) {
  // The current index is published before shuffling, because the shuffle is arranged around the
  // current track: GetIndexForShuffle(2) must then answer 0.
  Publish(melvane::kNowPlayingIndex, 2u);
  Player().SetShuffle(true);
  EXPECT_NE(Player().Database().ShuffleOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Player().Database().GetIndexForShuffle(2), 0);
  // Turning shuffle on sends code 10 with value 1. Turning it off sends code 10 with value 0 and
  // restores the original order.
  EXPECT_EQ(LastCode(), 10u);
  EXPECT_EQ(Read(melvane::kCommandValue), 1u);

  Player().SetShuffle(false);
  EXPECT_EQ(Player().Database().ShuffleOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_FALSE(Player().Database().Shuffled());
  EXPECT_EQ(LastCode(), 10u);
  EXPECT_EQ(Read(melvane::kCommandValue), 0u);
}

TEST_F(LoadedPlayerTest, AnIndexOutsideTheListShufflesNothing) {
  // Index 9 lies past the four songs, so the order stays as it was, but the shuffle command is
  // still sent.
  Publish(melvane::kNowPlayingIndex, 9u);
  Player().SetShuffle(true);
  EXPECT_EQ(Player().Database().ShuffleOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(LastCode(), 10u);
}

TEST_F(LoadedPlayerTest, TheCurrentTracksTagsAndLength) {
  Publish(melvane::kNowPlayingIndex, 1u);
  Publish(melvane::kDuration, 245u);
  melvane::MusicPropertyInfo info;
  ASSERT_TRUE(Player().GetCurInfo(info));
  EXPECT_EQ(info.Title.view(), u"Two");
  EXPECT_EQ(info.Location.view(), u"\\m\\2.mp3");
  // The length comes from the published duration, 245 s, written as zero-padded minutes and
  // seconds, "04:05", unlike FormatTime's "4:05".
  EXPECT_EQ(info.Length.view(), u"04:05");

  // Index 4 is one past the last song, so GetCurInfo answers false and the info keeps an empty
  // title.
  Publish(melvane::kNowPlayingIndex, 4u);
  melvane::MusicPropertyInfo outside;
  EXPECT_FALSE(Player().GetCurInfo(outside));
  EXPECT_EQ(outside.Title.length(), 0);
}

TEST_F(LoadedPlayerTest, SongsAreReadByPositionAndNothingOutsideTheList) {
  struct Case {
    int32_t position;
    const char16_t* title;
    const char16_t* path;
  };
  // Positions 0 and 3 are the two ends of the list; 4 and -1 fall outside it and give an empty
  // title and path.
  for (const Case c :
       {Case{0, u"One", u"\\m\\1.mp3"}, Case{3, u"Four", u"\\m\\4.mp3"}, Case{4, u"", u""}, Case{-1, u"", u""}}) {
    EXPECT_EQ(Player().GetSongTitle(c.position).view(), c.title) << c.position;
    EXPECT_EQ(Player().GetSongFilePath(c.position).view(), c.path) << c.position;
  }
}

TEST(MusicPlayerWithoutBackendTest, AnswersTheDefaults) {
  velora::testing::TempDeviceRoot device;
  melvane::Database tables;
  // With a null back end the player answers its defaults: track index -1, MP_STATUS_UNKNOWN and
  // not hooked, while StartPlay and ReloadListPlay both answer false.
  MusicPlayer player(nullptr, tables, [] { return 0u; });
  EXPECT_EQ(player.GetCurTrackIndex(), -1);
  EXPECT_EQ(player.GetStatus(), melvane::MP_STATUS_UNKNOWN);
  EXPECT_FALSE(player.StartPlay());
  EXPECT_FALSE(player.IsHooked());
  EXPECT_FALSE(player.ReloadListPlay(0));
}

}  // namespace
