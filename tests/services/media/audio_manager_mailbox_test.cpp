// Decoding what the audio manager publishes and what the shell sends it:
// playlist numbers, play-mode bits, raw statuses, the value forms of the
// command codes, and texts read from the mailbox.
#include "services/media/audio_manager_mailbox.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

namespace melvane = Velora::Services::Melvane;

struct PlaylistCase {
  std::u16string id;
  int32_t number;
};

// Going by these cases, PlaylistNumber skips the first two characters whatever they are ("XY+5"
// gives 5), reads an optionally signed decimal number and stops at the first non-digit ("ID7x9"
// gives 7). Fewer than three characters, or no leading digit, give 0.
TEST(PlaylistNumberTest, TheDigitsAfterTheFirstTwoCharacters) {
  const PlaylistCase cases[] = {
      {u"ID12", 12}, {u"ID", 0}, {u"I", 0}, {u"", 0}, {u"IDx", 0}, {u"ID-3", -3}, {u"ID7x9", 7}, {u"XY+5", 5}};
  for (const auto& [id, number] : cases) {
    // The id is narrowed one code unit at a time only to label a failure; every id here is ASCII.
    EXPECT_EQ(melvane::PlaylistNumber(id), number) << std::string(id.begin(), id.end());
  }
}

struct SettingCase {
  DWORD setting;
  melvane::MP_REPEAT_STATUS repeat;
  bool shuffle;
};

// 0x44 holds the repeat-one bit beside shuffle, so it reads as repeat one.
TEST(SettingBitsTest, RepeatAllWinsAndShuffleIsBitTwo) {
  // Traced from the expectations: 0x02 reads as repeat all and beats 0x40, repeat one, so 0x42 and
  // 0x46 both give MP_REPEAT_ON. 0x04 alone is shuffle, and 0x01 touches neither.
  const SettingCase cases[] = {{0x42, melvane::MP_REPEAT_ON, false},
                               {0x44, melvane::MP_REPEAT_ONE, true},
                               {0x04, melvane::MP_REPEAT_OFF, true},
                               {0x40, melvane::MP_REPEAT_ONE, false},
                               {0x46, melvane::MP_REPEAT_ON, true},
                               {0x01, melvane::MP_REPEAT_OFF, false}};
  for (const auto& [setting, repeat, shuffle] : cases) {
    EXPECT_EQ(melvane::RepeatOf(setting), repeat) << setting;
    EXPECT_EQ(melvane::ShuffleOf(setting), shuffle) << setting;
  }
}

TEST(SettingBitsTest, SettingAModeKeepsTheOtherBitsAndReadsBack) {
  // Both repeat bits start set, so reading back MP_REPEAT_ONE or MP_REPEAT_OFF needs WithRepeat to
  // clear the repeat-all bit, which would otherwise win, while kSettingBit0 stays as it was.
  const DWORD start = melvane::kSettingBit0 | melvane::kSettingRepeatAll | melvane::kSettingRepeatOne;
  for (const auto repeat : {melvane::MP_REPEAT_OFF, melvane::MP_REPEAT_ON, melvane::MP_REPEAT_ONE}) {
    const DWORD setting = melvane::WithRepeat(start, repeat);
    EXPECT_EQ(melvane::RepeatOf(setting), repeat);
    EXPECT_EQ(setting & melvane::kSettingBit0, melvane::kSettingBit0);
  }
  EXPECT_TRUE(melvane::ShuffleOf(melvane::WithShuffle(0x40, true)));
  // Clearing shuffle drops only 0x04, so 0x46 becomes 0x42.
  EXPECT_EQ(melvane::WithShuffle(0x46, false), 0x42u);
}

struct StatusCase {
  DWORD raw;
  std::optional<melvane::MP_STATUS> status;
  std::u16string tag;
};

// Raw codes 1 to 7 map to the MP_STATUS values in order, and 0 and 8 map to none. Only ready,
// playing, paused, stopped and close carry a tag; the others give an empty one.
TEST(RawStatusTest, EachRawCodeAndItsTag) {
  const StatusCase cases[] = {
      {0, std::nullopt, u""},
      {1, melvane::MP_STATUS_SEARCHING, u""},
      {2, melvane::MP_STATUS_READY, u"[KQV_STATUS_READY]"},
      {3, melvane::MP_STATUS_NOMUSIC, u""},
      {4, melvane::MP_STATUS_PLAYING, u"[KQV_STATUS_PLAY]"},
      {5, melvane::MP_STATUS_PAUSED, u"[KQV_STATUS_PAUSE]"},
      {6, melvane::MP_STATUS_STOPPED, u"[KQV_STATUS_STOP]"},
      {7, melvane::MP_STATUS_CLOSE, u"<-- UNHOOKED!!! -->"},
      {8, std::nullopt, u""},
  };
  for (const auto& [raw, status, tag] : cases) {
    EXPECT_EQ(melvane::PlayerStatusOf(raw), status) << raw;
    EXPECT_EQ(melvane::StatusTag(raw), tag) << raw;
  }
}

// Zero, the gaps between the sent codes and values past them give no form; the sent codes checked
// below take no value, a number or a text.
TEST(CommandValueTest, CodesNeverSentHaveNoForm) {
  using melvane::CommandValue;
  for (const uint32_t code : {0u, 6u, 8u, 12u, 14u, 15u, 16u, 29u, 0x10001u}) {
    EXPECT_EQ(melvane::CommandValueOf(code), std::nullopt) << code;
  }
  EXPECT_EQ(melvane::CommandValueOf(melvane::kPlay), CommandValue::kNone);
  EXPECT_EQ(melvane::CommandValueOf(melvane::kAddPlaylist), CommandValue::kNone);
  EXPECT_EQ(melvane::CommandValueOf(melvane::kSeek), CommandValue::kNumber);
  EXPECT_EQ(melvane::CommandValueOf(melvane::kReloadListPlay), CommandValue::kNumber);
  EXPECT_EQ(melvane::CommandValueOf(melvane::kShowDrmInfo), CommandValue::kText);
}

class MailboxReadTest : public velora::testing::DeviceTest {};

TEST_F(MailboxReadTest, ATextTooLongForItsRoomKeepsTheFallback) {
  // Exactly kMailboxTextMax characters still read back whole. One more and the stored text is
  // refused rather than cut, so the fallback is returned.
  const std::u16string longest(melvane::kMailboxTextMax, u'a');
  const std::u16string tooLong(melvane::kMailboxTextMax + 1, u'b');
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, u"title", longest.c_str()), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, u"artist", tooLong.c_str()), S_OK);
  EXPECT_EQ(melvane::ReadMailboxText(melvane::kTitle).view(), longest);
  EXPECT_EQ(melvane::ReadMailboxText(melvane::kArtist, u"none").view(), u"none");
  // album is never written, so it too reads as the fallback.
  EXPECT_EQ(melvane::ReadMailboxText(melvane::kAlbum, u"none").view(), u"none");
}

TEST_F(MailboxReadTest, AnUnreadableNumberIsZero) {
  // status holds a string rather than a DWORD, so it reads as 0, just like duration, which was
  // never written.
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, u"status", u"4"), S_OK);
  EXPECT_EQ(melvane::ReadMailboxDword(melvane::kStatus), 0u);
  EXPECT_EQ(melvane::ReadMailboxDword(melvane::kDuration), 0u);
}

}  // namespace
