// The phone's sound settings: event 0's sound type, event 1's ring tone, and
// the ring tone's "Sound" rewritten at every change.
#include "platform/shell/sound.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_notify.h"
#include "tests/support/change_collector.h"
#include "tests/support/device_fixture.h"

namespace {

using SoundTest = velora::testing::DeviceTest;

// Record builds a SNDFILEINFO from a path, a display name and a sound type. Each string is copied
// into a zero-initialised array, and copy() stops at MAX_PATH - 1 characters, so the last element
// stays zero and the text is always terminated.
SNDFILEINFO Record(const std::u16string& path, const std::u16string& name, DWORD type) {
  SNDFILEINFO info{};
  path.copy(info.szPathName, MAX_PATH - 1);
  name.copy(info.szDisplayName, MAX_PATH - 1);
  info.sstType = type;
  return info;
}

// The record starts out filled with "x", "y" and 9, so the first SndGetSound must overwrite it. An
// untouched store reports SND_SOUNDTYPE_ON with an empty path, and a vibrate type set on
// SND_EVENT_ALL then reads back.
TEST_F(SoundTest, TheSoundTypeIsOnUntilSet) {
  SNDFILEINFO info = Record(u"x", u"y", 9);
  ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &info), S_OK);
  EXPECT_EQ(info.sstType, SND_SOUNDTYPE_ON);
  EXPECT_EQ(info.szPathName[0], u'\0');
  const SNDFILEINFO vibrate = Record(u"", u"", SND_SOUNDTYPE_VIBRATE);
  ASSERT_EQ(SndSetSound(SND_EVENT_ALL, &vibrate, FALSE), S_OK);
  ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &info), S_OK);
  EXPECT_EQ(info.sstType, SND_SOUNDTYPE_VIBRATE);
}

TEST_F(SoundTest, EveryChangeRewritesTheRingTonesSoundWithItsPath) {
  velora::testing::ChangeCollector changes;
  HREGNOTIFY watch = nullptr;
  // The watch counts every write to the ring tone key's "Sound" value. This includes the write
  // made by the second set, which is on SND_EVENT_ALL and not on the ring tone.
  ASSERT_EQ(ce::RegistryWatch(HKEY_CURRENT_USER, kRingToneKey, u"Sound", changes.Callback(), &watch), S_OK);
  const SNDFILEINFO tone = Record(u"\\Windows\\Ring.wma", u"Ring", SND_SOUNDTYPE_FILE);
  ASSERT_EQ(SndSetSound(SND_EVENT_RINGTONE_LINE1, &tone, FALSE), S_OK);
  const SNDFILEINFO none = Record(u"", u"", SND_SOUNDTYPE_NONE);
  ASSERT_EQ(SndSetSound(SND_EVENT_ALL, &none, FALSE), S_OK);
  // Exactly two notifications are expected, one per SndSetSound. After both, "Sound" must still
  // hold the ring tone's path, even though the last change made the sound type none.
  EXPECT_EQ(changes.WaitFor(2).size(), 2u);
  RegistryCloseNotification(watch);

  std::u16string sound;
  ASSERT_EQ(ce::RegistryReadString(HKEY_CURRENT_USER, kRingToneKey, u"Sound", &sound), S_OK);
  EXPECT_EQ(sound, u"\\Windows\\Ring.wma");
  SNDFILEINFO read{};
  ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONE_LINE1, &read), S_OK);
  EXPECT_EQ(std::u16string(read.szDisplayName), u"Ring");
  EXPECT_EQ(read.sstType, SND_SOUNDTYPE_FILE);
}

// An empty name is taken from the file name without its folder and extension. A given name is
// kept. A dot in a folder name is not read as an extension. A bare file name loses only its
// extension. An empty path gives an empty name.
TEST_F(SoundTest, ARingToneSetWithoutANameIsNamedAfterItsFile) {
  const struct {
    const char16_t* path;
    const char16_t* name;
    const char16_t* expected;
  } cases[] = {
      {u"\\Windows\\Rings\\Bell.wav", u"", u"Bell"},
      {u"\\Windows\\Rings\\Bell.wav", u"Chosen", u"Chosen"},
      {u"\\My.Folder\\Tone", u"", u"Tone"},
      {u"Plain.mid", u"", u"Plain"},
      {u"", u"", u""},
  };
  for (const auto& [path, name, expected] : cases) {
    const SNDFILEINFO tone = Record(path, name, SND_SOUNDTYPE_FILE);
    ASSERT_EQ(SndSetSound(SND_EVENT_RINGTONE_LINE1, &tone, FALSE), S_OK);
    SNDFILEINFO read{};
    ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONE_LINE1, &read), S_OK);
    // The failure message narrows each char16_t of the path to char, which is enough for these
    // ASCII paths.
    EXPECT_EQ(std::u16string(read.szDisplayName), expected)
        << std::string(path, path + std::char_traits<char16_t>::length(path));
  }
}

// A file type on SND_EVENT_ALL, event 2 for both set and get, and a null output are each refused.
// The final read shows that none of the refused sets wrote a "Sound" value.
TEST_F(SoundTest, OtherEventsAndTypesAreRefused) {
  const SNDFILEINFO file = Record(u"a.wav", u"a", SND_SOUNDTYPE_FILE);
  EXPECT_EQ(SndSetSound(SND_EVENT_ALL, &file, FALSE), E_INVALIDARG);
  EXPECT_EQ(SndSetSound(2, &file, FALSE), E_INVALIDARG);
  SNDFILEINFO info{};
  EXPECT_EQ(SndGetSound(2, &info), E_INVALIDARG);
  EXPECT_EQ(SndGetSound(SND_EVENT_ALL, nullptr), E_INVALIDARG);
  std::u16string sound;
  EXPECT_NE(ce::RegistryReadString(HKEY_CURRENT_USER, kRingToneKey, u"Sound", &sound), S_OK);
}

}  // namespace
