// The sound player as the journal shows it: open, play, close and stop, each
// one line, and no line for what the player refuses.
#include "platform/shell/sound_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "tests/support/device_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class SoundPlayerTest : public velora::testing::DeviceTest {
 protected:
  // Each test starts with the tone file present under the device root.
  void SetUp() override { velora::testing::WriteHostFileBytes(kTone, "RIFF"); }

  static constexpr char16_t kTone[] = u"\\Windows\\Rings\\Bell.wav";
};

TEST_F(SoundPlayerTest, APlayedToneIsJournalledFromOpenToClose) {
  HSOUND sound = nullptr;
  ASSERT_EQ(SndOpen(u"\\windows\\rings\\Bell.wav", &sound), S_OK);
  EXPECT_EQ(SndPlayAsync(sound, 0), S_OK);
  EXPECT_EQ(SndClose(sound), S_OK);
  EXPECT_EQ(SndStop(SND_SCOPE_PROCESS, nullptr), S_OK);
  EXPECT_EQ(ce::ReadJournalLines(),
            (Lines{"sound open \\windows\\rings\\Bell.wav",
                   "sound play \\windows\\rings\\Bell.wav",
                   "sound close \\windows\\rings\\Bell.wav",
                   "sound stop all"}));
}

TEST_F(SoundPlayerTest, WhatThePlayerRefusesLeavesNoLine) {
  HSOUND sound = nullptr;
  // Each call runs, in order, while the array is built and before any result is checked. None of
  // them may set sound or write a journal line.
  const struct {
    const char* what;
    HRESULT result;
    HRESULT expected;
  } cases[] = {
      {"a missing file", SndOpen(u"\\Windows\\Rings\\Gone.wav", &sound), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"a folder", SndOpen(u"\\Windows\\Rings", &sound), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"a path out of the device", SndOpen(u"\\..\\..\\etc\\passwd", &sound), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"no path", SndOpen(nullptr, &sound), E_INVALIDARG},
      {"no place for the handle", SndOpen(kTone, nullptr), E_INVALIDARG},
      {"playing no handle", SndPlayAsync(nullptr, 0), E_INVALIDARG},
      {"closing no handle", SndClose(nullptr), E_INVALIDARG},
      {"stopping one handle", SndStop(0, nullptr), E_INVALIDARG},
  };
  for (const auto& [what, result, expected] : cases) EXPECT_EQ(result, expected) << what;
  EXPECT_EQ(sound, nullptr);
  EXPECT_EQ(ce::ReadJournalLines(), Lines{});
}

// Once closed, the handle is rejected by both play and close, and only the open and close lines
// are journalled.
TEST_F(SoundPlayerTest, AClosedHandleIsNoLongerTaken) {
  HSOUND sound = nullptr;
  ASSERT_EQ(SndOpen(kTone, &sound), S_OK);
  ASSERT_EQ(SndClose(sound), S_OK);
  EXPECT_EQ(SndPlayAsync(sound, 0), E_INVALIDARG);
  EXPECT_EQ(SndClose(sound), E_INVALIDARG);
  EXPECT_EQ(ce::ReadJournalLines()->size(), 2u);
}

}  // namespace
