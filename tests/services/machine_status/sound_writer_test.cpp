// The sound properties written: the volume table both ways, then one table of
// writes, each on a fresh device with what it stored first, and what the
// phone's stores hold afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/shell/sound.h"
#include "services/machine_status/machine_status.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/services/machine_status/stored_values.h"
#include "tests/services/machine_status/write_case.h"

namespace {

using Velora::Services::MachineStatus;
using Velora::Services::Profile;
using Velora::Services::RingModeType;
using Velora::Services::VolumeLevel;
using velora::testing::Dword;
using velora::testing::Join;
using velora::testing::Stored;
using velora::testing::StoredDword;
using velora::testing::StoredText;
using velora::testing::Text;
using velora::testing::WriteCase;

// HKCU is the root of every value these tests seed and read back, so each row only has to name a
// key path and a value name.
const HKEY HKCU = HKEY_CURRENT_USER;
constexpr char16_t kVolume[] = u"ControlPanel\\Volume";
constexpr char16_t kOverrides[] = u"ControlPanel\\Notifications\\ShellOverrides";
constexpr char16_t kRing[] = u"ControlPanel\\SoundCategories\\Ring";
constexpr char16_t kProfiles[] = u"ControlPanel\\Profiles";
constexpr char16_t kSms[] = u"ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}";
constexpr char16_t kOther[] = u"ControlPanel\\Notifications\\{00000000-0000-0000-0000-000000000001}";

// Reads AllSoundsType as hex text. Rows that seed `vibrating` and expect the type left alone look
// for 0x00000002 here.
std::string SoundType() { return StoredDword(HKCU, kSoundStateKey, u"AllSoundsType"); }

// One row checks a percentage write both ways. `stored` is the packed level, `readBack` is what
// GetValue then returns, `saved` is the SavedVolume or SavedRingerVolume value, and `initVol` is
// the ring category's InitVol.
struct VolumeRow {
  unsigned int percent;
  const char* stored;
  unsigned int readBack;
  const char* saved;
  const char* initVol;
};

// Each `stored` value fits percent × 0xFFFF / 100, truncated and repeated in both 16-bit halves.
// For 67 that is 43908, which is 0xAB84 in each half. `readBack` converts that back to a
// percentage and truncates, so 0xAB84 gives 66 and 0x028F gives 0. `saved` is one hex digit
// repeated across all eight digits.
constexpr VolumeRow kVolumeRows[] = {
    {0, "0x00000000", 0, "0x00000000", "0x00000000"},
    {1, "0x028F028F", 0, "0x11111111", "0x00000001"},
    {20, "0x33333333", 20, "0x33333333", "0x00000001"},
    {50, "0x7FFF7FFF", 49, "0x77777777", "0x00000002"},
    {67, "0xAB84AB84", 66, "0xAAAAAAAA", "0x00000003"},
    {100, "0xFFFFFFFF", 100, "0xFFFFFFFF", "0x00000005"},
};

// The MachineStatusTest base gives every row a fresh device, so one row's writes never reach the
// next.
class VolumeTableTest : public velora::testing::MachineStatusTest, public ::testing::WithParamInterface<VolumeRow> {};

TEST_P(VolumeTableTest, SystemVolumeWritesTheVolumeAndTheSavedLevel) {
  MachineStatus status;
  // ASSERT rather than EXPECT, because every check after this reads what the write stored.
  ASSERT_TRUE(status.SystemVolume.SetValue(GetParam().percent));
  EXPECT_EQ(StoredDword(HKCU, kVolume, u"Volume"), GetParam().stored);
  EXPECT_EQ(StoredDword(HKCU, kOverrides, u"SavedVolume"), GetParam().saved);
  // WaveVolume gets the same packed value as Volume, so both are compared against `stored`.
  EXPECT_EQ(StoredDword(HKCU, kSoundStateKey, u"WaveVolume"), GetParam().stored);
  // The read-back goes through the same property. It shows the truncation, for example 50 percent
  // comes back as 49.
  EXPECT_EQ(status.SystemVolume.GetValue(), GetParam().readBack);
  const auto journal = ce::ReadJournalLines();
  ASSERT_TRUE(journal.has_value());
  // `stored + 2` skips the "0x" prefix, so the 50 percent row expects the journal's last line to
  // be "sound volume 7FFF7FFF".
  EXPECT_EQ(journal->back(), "sound volume " + std::string(GetParam().stored + 2));
}

// The ring volume uses the same packed encoding in Ringer. It also writes SavedRingerVolume and
// the ring category's InitVol.
TEST_P(VolumeTableTest, RingVolumeWritesTheRingerTheInitialVolumeAndTheSavedLevel) {
  MachineStatus status;
  ASSERT_TRUE(status.RingVolume.SetValue(GetParam().percent));
  EXPECT_EQ(StoredDword(HKCU, kVolume, u"Ringer"), GetParam().stored);
  EXPECT_EQ(StoredDword(HKCU, kOverrides, u"SavedRingerVolume"), GetParam().saved);
  EXPECT_EQ(StoredDword(HKCU, kRing, u"InitVol"), GetParam().initVol);
}

// Parameter names must be unique and made of letters, digits and underscores. The percentage
// satisfies both, giving names such as percent_67.
INSTANTIATE_TEST_SUITE_P(Table, VolumeTableTest, ::testing::ValuesIn(kVolumeRows),
                         [](const auto& info) { return "percent_" + std::to_string(info.param.percent); });

// RunWriteCase handles each row: it stores `stored`, builds a MachineStatus, runs the write,
// compares any exception text, and compares `observe()` with `expected`.
std::vector<WriteCase> Cases() {
  // The vibrate sound type is seeded by the rows that check whether a write changes or keeps
  // AllSoundsType.
  const Stored vibrating = Dword(HKCU, kSoundStateKey, u"AllSoundsType", SND_SOUNDTYPE_VIBRATE);
  return {
      {"system volume above 100 is 100",
       {},
       [](MachineStatus& s) { s.SystemVolume.SetValue(250); },
       "",
       [] { return StoredDword(HKCU, kVolume, u"Volume"); },
       "0xFFFFFFFF"},
      {"negative system volume is 0",
       {},
       [](MachineStatus& s) { s.SystemVolume.SetValue(0xFFFFFFF6u); },
       "",
       [] {
         // 0xFFFFFFF6u is -10 in two's complement. The expectation is that the write treats it as
         // below zero, so both the volume and the saved level come out 0.
         return Join({StoredDword(HKCU, kVolume, u"Volume"), StoredDword(HKCU, kOverrides, u"SavedVolume")});
       },
       "0x00000000 0x00000000"},
      {"ring volume 0 leaves the sound type alone",
       {vibrating},
       [](MachineStatus& s) { s.RingVolume.SetValue(0); },
       "",
       [] {
         // Ring volume 0 writes InitVol 0. AllSoundsType keeps its seeded vibrate value.
         return Join({StoredDword(HKCU, kRing, u"InitVol"), SoundType()});
       },
       "0x00000000 0x00000002"},
      {"ring volume 10 turns the sounds on",
       {vibrating},
       [](MachineStatus& s) { s.RingVolume.SetValue(10); },
       "",
       [] {
         // Ten percent gives InitVol 1, and AllSoundsType changes from the seeded vibrate to 0.
         return Join({StoredDword(HKCU, kRing, u"InitVol"), SoundType()});
       },
       "0x00000001 0x00000000"},
      {"screen volume loud",
       {},
       [](MachineStatus& s) { s.ScreenVolume.SetValue(VolumeLevel::Loud); },
       "",
       [] { return StoredDword(HKCU, kVolume, u"Screen"); },
       "0x00010002"},
      {"keyboard volume none is refused",
       {Dword(HKCU, kVolume, u"Key", 1)},
       [](MachineStatus& s) { s.KeyboardVolume.SetValue(VolumeLevel::None); },
       "Unexpected VolumeLevel value",
       [] { return StoredDword(HKCU, kVolume, u"Key"); },
       "0x00000001"},
      {"event sounds off keeps bits 0 and 1 and silences every notification",
       {Dword(HKCU, kVolume, u"Mute", 0x10007),
        Dword(HKCU, kSms, u"Options", 0x9),
        Dword(HKCU, kOther, u"Options", 0x3)},
       [](MachineStatus& s) { s.EventSoundsOn.SetValue(false); },
       "",
       [] {
         // 0x10007 becomes 0x3: only bits 0 and 1 of Mute survive, and bits 2 and 16 are cleared.
         // Each notification's Options loses bit 0, so 0x9 becomes 0x8 and 0x3 becomes 0x2.
         return Join({StoredDword(HKCU, kVolume, u"Mute"),
                      StoredDword(HKCU, kSms, u"Options"),
                      StoredDword(HKCU, kOther, u"Options")});
       },
       "0x00000003 0x00000008 0x00000002"},
      {"event sounds on sounds the five notifications only",
       {Dword(HKCU, kVolume, u"Mute", 0x3), Dword(HKCU, kSms, u"Options", 0x8), Dword(HKCU, kOther, u"Options", 0x8)},
       [](MachineStatus& s) { s.EventSoundsOn.SetValue(true); },
       "",
       [] {
         // Mute gains bit 2 (0x3 becomes 0x7), and the first key's Options gains bit 0. The second
         // key is not among those written, so it keeps 0x8. The last key was never seeded and
         // comes out 0x00000001.
         return Join(
             {StoredDword(HKCU, kVolume, u"Mute"),
              StoredDword(HKCU, kSms, u"Options"),
              StoredDword(HKCU, kOther, u"Options"),
              StoredDword(HKCU, u"ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}", u"Options")});
       },
       "0x00000007 0x00000009 0x00000008 0x00000001"},
      {"ring mode silent writes its script and turns the sounds on",
       {vibrating},
       [](MachineStatus& s) { s.RingMode.SetValue(RingModeType::Silent); },
       "",
       [] {
         // Writing Silent stores the script "a" and sets AllSoundsType to 0, replacing the seeded
         // vibrate.
         return Join({StoredText(HKCU, kRingToneKey, u"Script"), SoundType()});
       },
       "a 0x00000000"},
      {"ring mode increasing",
       {},
       [](MachineStatus& s) { s.RingMode.SetValue(RingModeType::IncreasingRing); },
       "",
       [] { return StoredText(HKCU, kRingToneKey, u"Script"); },
       "c50apw3c150r"},
      {"ring mode none is refused before the sound type changes",
       {vibrating, Text(HKCU, kRingToneKey, u"Script", u"apw3r")},
       [](MachineStatus& s) { s.RingMode.SetValue(RingModeType::None); },
       "Unexpected RingModeType value",
       [] {
         // Both seeded values survive, which shows the refusal is thrown before either the script
         // or the sound type is written.
         return Join({StoredText(HKCU, kRingToneKey, u"Script"), SoundType()});
       },
       "apw3r 0x00000002"},
      {"ring mode outside the table is refused",
       {vibrating},
       [](MachineStatus& s) { s.RingMode.SetValue(static_cast<RingModeType::Value>(8)); },
       "Unexpected RingModeType value",
       [] {
         // RingModeType value 8 is refused. No script was seeded, so it stays "absent", and
         // vibrate is kept.
         return Join({StoredText(HKCU, kRingToneKey, u"Script"), SoundType()});
       },
       "absent 0x00000002"},
      {"profile automatic leaves the sound type alone",
       {vibrating},
       [](MachineStatus& s) { s.ActiveProfile.SetValue(Profile::Automatic); },
       "",
       [] {
         // Automatic is stored as text while the sound type stays at the seeded vibrate value.
         return Join({StoredText(HKCU, kProfiles, u"ActiveProfile"), SoundType()});
       },
       "Automatic 0x00000002"},
      {"profile silent",
       {},
       [](MachineStatus& s) { s.ActiveProfile.SetValue(Profile::Silent); },
       "",
       [] {
         // With nothing seeded, Silent leaves AllSoundsType at 0x00000003.
         return Join({StoredText(HKCU, kProfiles, u"ActiveProfile"), SoundType()});
       },
       "Silent 0x00000003"},
      {"profile normal turns vibrate on",
       {vibrating},
       [](MachineStatus& s) { s.ActiveProfile.SetValue(Profile::Normal); },
       "",
       [] {
         // Normal replaces the seeded vibrate with 0.
         return Join({StoredText(HKCU, kProfiles, u"ActiveProfile"), SoundType()});
       },
       "Normal 0x00000000"},
      {"profile outside the table is refused before the sound type changes",
       {vibrating, Text(HKCU, kProfiles, u"ActiveProfile", u"Vibrate")},
       [](MachineStatus& s) { s.ActiveProfile.SetValue(static_cast<Profile::Value>(4)); },
       "Unexpected Profile value",
       [] {
         // Profile value 4 is refused, and both the seeded "Vibrate" text and the sound type
         // remain.
         return Join({StoredText(HKCU, kProfiles, u"ActiveProfile"), SoundType()});
       },
       "Vibrate 0x00000002"},
  };
}

// The same fixture as the volume table, parameterised by the write rows.
class SoundWriterTest : public velora::testing::MachineStatusTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SoundWriterTest, StoresWhatThePhoneKeeps) { velora::testing::RunWriteCase(GetParam()); }

// CaseName turns each row's description into a test name. Distinct descriptions are needed because
// gtest rejects duplicate parameter names.
INSTANTIATE_TEST_SUITE_P(Table, SoundWriterTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

}  // namespace
