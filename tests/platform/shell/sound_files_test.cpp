// The sound-file list of the ring tone: the entries that are no file, then
// the sound files of the two ring folders, each in name order.
#include "platform/shell/sound_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/kernel/local_memory.h"
#include "tests/support/device_fixture.h"

namespace {

// One list record reduced to its path, display name and type; the defaulted == lets whole lists be
// compared.
struct Listed {
  std::u16string path;
  std::u16string name;
  DWORD type;
  friend bool operator==(const Listed&, const Listed&) = default;
};

// For failure messages.
void PrintTo(const Listed& entry, std::ostream* out) {
  *out << std::string(entry.name.begin(), entry.name.end()) << "/" << entry.type;
}

class SoundFilesTest : public velora::testing::DeviceTest {
 protected:
  static std::vector<Listed> List(DWORD locations) {
    SNDFILEINFO* records = nullptr;
    int count = -1;
    EXPECT_EQ(SndGetSoundFileList(SND_EVENT_RINGTONE_LINE1, locations, &records, &count), S_OK);
    std::vector<Listed> listed;
    for (int i = 0; i < count; ++i)
      listed.push_back({records[i].szPathName, records[i].szDisplayName, records[i].sstType});
    LocalFree(records);
    return listed;
  }
};

// The two entries that are no file carry an empty path and lead each list below.
const Listed kNone{u"", u"None", SND_SOUNDTYPE_NONE};
const Listed kVibrate{u"", u"Vibrate", SND_SOUNDTYPE_VIBRATE};

TEST_F(SoundFilesTest, APhoneWithoutRingFoldersOffersOnlyNoneAndVibrate) {
  EXPECT_EQ(List(SND_LOCATION_ALL), (std::vector<Listed>{kNone, kVibrate}));
}

TEST_F(SoundFilesTest, SoundFilesOfBothFoldersFollowInNameOrderWithoutTheirExtension) {
  // Only Bell.MP3, Chime.wav and Marimba.mid qualify. readme.txt is not a sound, .wav has no name,
  // Deep.wav sits in a subfolder and Ring.wav lies outside both ring folders. The upper-case MP3
  // extension still counts.
  for (const char16_t* file : {u"\\Windows\\Rings\\Chime.wav",
                               u"\\Windows\\Rings\\Bell.MP3",
                               u"\\Windows\\Rings\\readme.txt",
                               u"\\Windows\\Rings\\.wav",
                               u"\\Windows\\Rings\\Sub\\Deep.wav",
                               u"\\My Documents\\My Ringtones\\Marimba.mid",
                               u"\\Windows\\Ring.wav"}) {
    velora::testing::WriteHostFileBytes(file, "RIFF");
  }
  // Bell sorts before Chime by name, and each display name drops its extension.
  const std::vector<Listed> rom = {{u"\\Windows\\Rings\\Bell.MP3", u"Bell", SND_SOUNDTYPE_FILE},
                                   {u"\\Windows\\Rings\\Chime.wav", u"Chime", SND_SOUNDTYPE_FILE}};
  const Listed user{u"\\My Documents\\My Ringtones\\Marimba.mid", u"Marimba", SND_SOUNDTYPE_FILE};
  const struct {
    const char* what;
    DWORD locations;
    std::vector<Listed> expected;
  } cases[] = {
      {"all", SND_LOCATION_ALL, {kNone, kVibrate, rom[0], rom[1], user}},
      {"the phone's", SND_LOCATION_ROM, {kNone, kVibrate, rom[0], rom[1]}},
      {"the user's", SND_LOCATION_USER, {kNone, kVibrate, user}},
      {"none", 0, {kNone, kVibrate}},
  };
  // Location 0 asks for no folder, which leaves only None and Vibrate.
  for (const auto& [what, locations, expected] : cases) EXPECT_EQ(List(locations), expected) << what;
}

TEST_F(SoundFilesTest, OnlyTheRingToneIsListedAndOnlyIntoAPlace) {
  SNDFILEINFO* records = nullptr;
  int count = 0;
  // Any event but the ring tone, or a null out pointer, is refused with E_INVALIDARG, and records
  // stays null.
  EXPECT_EQ(SndGetSoundFileList(SND_EVENT_ALL, SND_LOCATION_ALL, &records, &count), E_INVALIDARG);
  EXPECT_EQ(SndGetSoundFileList(SND_EVENT_RINGTONE_LINE1, SND_LOCATION_ALL, nullptr, &count), E_INVALIDARG);
  EXPECT_EQ(SndGetSoundFileList(SND_EVENT_RINGTONE_LINE1, SND_LOCATION_ALL, &records, nullptr), E_INVALIDARG);
  EXPECT_EQ(records, nullptr);
}

}  // namespace
