// What the stand-in audio manager does with each command it hears, from the
// mailbox it set up at start, and the log line it keeps of the command.
#include "tools/fakes/audio_manager/audio_manager_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/library/music_tables_database.h"
#include "tests/support/device_fixture.h"

namespace {

namespace melvane = Velora::Services::Melvane;
using velora::fakes::HeardCommand;

// A mailbox value written before the command, to set up the case.
struct Before {
  const char16_t* name;
  DWORD value;
};

struct EffectCase {
  // word is the command code and number its argument. changed names the mailbox value checked, and
  // after is its expected value.
  const char* what;
  DWORD word;
  DWORD number;
  std::vector<Before> before;  // published on top of the start state
  const char16_t* changed;
  DWORD after;
};

class AudioManagerStateTest : public velora::testing::DeviceTest {
 protected:
  // Each fixture test starts from the state the fake publishes at start.
  void SetUp() override { ASSERT_TRUE(velora::fakes::PublishStartState()); }
};

TEST_F(AudioManagerStateTest, StartsReadyWithThePlaceholderTexts) {
  EXPECT_EQ(melvane::ReadMailboxDword(melvane::kStatus), melvane::kRawReady);
  EXPECT_EQ(melvane::ReadMailboxText(melvane::kUnknownArtist).view(), u"Unknown Artist");
  // The storage-card value exists but is empty, since the fallback "missing" is not what comes
  // back.
  EXPECT_EQ(melvane::ReadMailboxText(melvane::kAvailableStorageCard, u"missing").view(), u"");
}

TEST(AudioManagerStartState, KeepsTheStorageCardsTheLibraryPublished) {
  // Without the fixture's start state, a storage-card list written beforehand survives publishing.
  velora::testing::TempDeviceRoot device;
  ASSERT_TRUE(SUCCEEDED(
      RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kAvailableStorageCard, u"SD;USB;")));
  ASSERT_TRUE(velora::fakes::PublishStartState());
  EXPECT_EQ(melvane::ReadMailboxText(melvane::kAvailableStorageCard).view(), u"SD;USB;");
}

TEST_F(AudioManagerStateTest, EachCommandChangesItsValue) {
  // Edge cases in the table: "previous" at the first index stays at 0, a repeat mode beyond the
  // known ones leaves the setting unchanged, and a volume above 100 yields 50.
  const EffectCase cases[] = {
      {"play", 0x00000001, 0, {}, melvane::kStatus, 4},
      {"pause", 0x00010003, 0, {}, melvane::kStatus, 5},
      {"stop", 0x00000004, 0, {}, melvane::kStatus, 6},
      {"load all", 0x00000002, 0, {{melvane::kNowPlayingIndex, 5}}, melvane::kNowPlayingIndex, 0},
      {"next", 0x00000005, 0, {{melvane::kNowPlayingIndex, 2}}, melvane::kNowPlayingIndex, 3},
      {"previous", 0x00000007, 0, {{melvane::kNowPlayingIndex, 2}}, melvane::kNowPlayingIndex, 1},
      {"previous at the first", 0x00000007, 0, {}, melvane::kNowPlayingIndex, 0},
      {"switch bit 0", 0x00000009, 0, {{melvane::kSetting, 0x41}}, melvane::kSetting, 0x40},
      {"shuffle on", 0x0000000A, 1, {{melvane::kSetting, 0x40}}, melvane::kSetting, 0x44},
      {"shuffle off", 0x0000000A, 0, {{melvane::kSetting, 0x46}}, melvane::kSetting, 0x42},
      {"repeat one", 0x0000000B, 2, {{melvane::kSetting, 0x06}}, melvane::kSetting, 0x44},
      {"repeat off", 0x0000000B, 0, {{melvane::kSetting, 0x43}}, melvane::kSetting, 0x01},
      {"repeat beyond the modes", 0x0000000B, 3, {{melvane::kSetting, 0x02}}, melvane::kSetting, 0x02},
      {"volume", 0x0000000D, 80, {}, melvane::kVolume, 80},
      {"volume too high", 0x0000000D, 101, {}, melvane::kVolume, 50},
      {"seek", 0x00000011, 93, {}, melvane::kPosition, 93},
      {"play index", 0x00000012, 7, {}, melvane::kNowPlayingIndex, 7},
      {"reload and play", 0x0000001C, 3, {{melvane::kNowPlayingIndex, 4}}, melvane::kStatus, 4},
  };
  for (const EffectCase& c : cases) {
    // Each case gets a fresh device root and start state, so no case sees registry values left by
    // the one before.
    velora::testing::TempDeviceRoot root;
    ASSERT_TRUE(velora::fakes::PublishStartState());
    for (const auto& [name, value] : c.before) {
      ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, value), S_OK);
    }
    // The text argument is empty for every command here.
    velora::fakes::ApplyCommand({c.word, c.number, u""});
    EXPECT_EQ(melvane::ReadMailboxDword(c.changed), c.after) << c.what;
  }
}

TEST_F(AudioManagerStateTest, APlaylistCommandRenewsTheUpdateTick) {
  // The tick is cleared first, so a renewal shows as any nonzero value.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kUserPlaylistUpdate, 0), S_OK);
  velora::fakes::ApplyCommand({0x00000015, 0, u""});
  EXPECT_NE(melvane::ReadMailboxDword(melvane::kUserPlaylistUpdate), 0u);
}

// Two now-playing rows as the shell writes them: the album in the title
// column and the title in the album column.
void WriteNowPlaying() {
  const char16_t* texts[2][5] = {{u"\\m\\1.mp3", u"First Album", u"First Song", u"First Artist", u""},
                                 {u"\\m\\2.mp3", u"Second Album", u"Second Song", u"Second Artist", u""}};
  std::vector<uint8_t> stream;
  const auto append = [&stream](const void* value, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    stream.insert(stream.end(), bytes, bytes + size);
  };
  // Each row is its 4-byte index, the path's pointer value, the index again, then the pointer
  // values of the other four texts, in native byte order.
  for (int32_t i = 0; i < 2; ++i) {
    append(&i, 4);
    append(&texts[i][0], sizeof texts[i][0]);
    append(&i, 4);
    for (int t = 1; t < 5; ++t) append(&texts[i][t], sizeof texts[i][t]);
  }
  melvane::Database tables;
  ASSERT_TRUE(tables.init());
  melvane::InsertRequest request{melvane::TID_NOWPLAYING, 0xFE, 2, stream.data()};
  // replaceTable reports success as 0.
  ASSERT_EQ(tables.replaceTable(request), 0u);
}

struct ReloadCase {
  const char* what;
  DWORD word;
  bool list;
  const char16_t* title;
  const char16_t* album;
  const char16_t* artist;
};

TEST_F(AudioManagerStateTest, ReloadingPlaysTheFirstNowPlayingSong) {
  // With the now-playing index set to 1, reloading resets it to 0, publishes the first row's
  // title, album and artist, and sets the status to playing. With no rows the texts come out
  // empty, yet the status still reads playing.
  const ReloadCase cases[] = {
      {"reload and play", 0x0000001C, true, u"First Song", u"First Album", u"First Artist"},
      {"reload", 0x00000013, true, u"First Song", u"First Album", u"First Artist"},
      {"reload of an empty list", 0x0000001C, false, u"", u"", u""},
  };
  for (const ReloadCase& c : cases) {
    velora::testing::TempDeviceRoot root;
    ASSERT_TRUE(velora::fakes::PublishStartState());
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kNowPlayingIndex, 1), S_OK);
    if (c.list) WriteNowPlaying();
    velora::fakes::ApplyCommand({c.word, 0, u""});
    EXPECT_EQ(melvane::ReadMailboxText(melvane::kTitle).view(), c.title) << c.what;
    EXPECT_EQ(melvane::ReadMailboxText(melvane::kAlbum).view(), c.album) << c.what;
    EXPECT_EQ(melvane::ReadMailboxText(melvane::kArtist).view(), c.artist) << c.what;
    EXPECT_EQ(melvane::ReadMailboxDword(melvane::kStatus), melvane::kRawPlaying) << c.what;
    EXPECT_EQ(melvane::ReadMailboxDword(melvane::kNowPlayingIndex), 0u) << c.what;
  }
}

struct LogCase {
  HeardCommand command;
  std::string line;
};

TEST_F(AudioManagerStateTest, TheLogShowsTheValueOfTheCodesForm) {
  // Each line is the code in hex, its low 16 bits in decimal, then an argument. A high half of 2
  // shows the number (93), 0xFFFF shows the text, and 0 or 1 shows "-" even when a number was
  // given.
  const LogCase cases[] = {{{0x00010003, 9, u"x"}, "0x00010003\t3\t-"},
                           {{0x00020011, 93, u""}, "0x00020011\t17\t93"},
                           {{0xFFFF0018, 0, u"\\My Music\\a.mp3"}, "0xFFFF0018\t24\t\\My Music\\a.mp3"},
                           {{0x00000006, 4, u""}, "0x00000006\t6\t-"}};
  for (const auto& [command, line] : cases) EXPECT_EQ(velora::fakes::CommandLogLine(command), line);
}

}  // namespace
