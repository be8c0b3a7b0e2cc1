// The player's back end on its own, against a mailbox on a temporary device:
// what each operation reads, sends and writes to the debug output, the
// volume's limits, the tags of the current track and letting go.
#include "services/media/player/acmv.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "services/media/audio_manager_mailbox.h"
#include "tests/support/device_fixture.h"

namespace melvane = Velora::Services::Melvane;

namespace {

using melvane::AcMV;

// Drives AcMV directly against the audio manager's mailbox, a registry key under
// HKEY_LOCAL_MACHINE inside a temporary device. Each case publishes numbers or texts into the
// mailbox and runs one back-end call. It then reads back the command word and command value the
// call wrote, and compares the debug text it traced. A parameterized suite covers the volume,
// forward, rewind, setting and transport calls. Separate tests cover releasing the hook, reading
// tags into caller buffers, and the unknown-placeholder strings.
class BackEndTest : public ::testing::Test {
 protected:
  // Creates the mailbox key before each test and closes the handle at once, because only the key's
  // presence is needed. A failure to create it stops the test.
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  static void PublishNumber(const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, value), S_OK);
  }
  static void PublishText(const char16_t* name, const char16_t* text) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, text), S_OK);
  }
  // Answers nullopt when the value cannot be read, so a case can tell "no command sent" apart from
  // a command with code 0.
  static std::optional<DWORD> Mailbox(const char16_t* name) {
    DWORD value = 0;
    if (RegistryGetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, &value) != S_OK) return std::nullopt;
    return value;
  }

  // Members are built in declaration order, so the temporary device exists before the capture and
  // the back end are made, and it is destroyed after them.
  velora::testing::TempDeviceRoot device_;
  ce::DebugOutputCapture debug_{true};
  AcMV backend_;
};

struct BackEndCase {
  const char* name;
  std::vector<std::pair<const char16_t*, DWORD>> published;
  // The lambdas convert the results of bool calls to DWORD, so every case compares one type.
  DWORD (*operation)(AcMV&);
  DWORD answer;
  std::optional<DWORD> code;   // of the command sent; nullopt when none was
  std::optional<DWORD> value;  // "command_value" written with it
  std::u16string debug;        // what the operation wrote to the debug output
};

class BackEndOperationTest : public BackEndTest, public ::testing::WithParamInterface<BackEndCase> {};

TEST_P(BackEndOperationTest, ReadsSendsAndTraces) {
  const BackEndCase& c = GetParam();
  for (const auto& [name, value] : c.published) PublishNumber(name, value);
  EXPECT_EQ(c.operation(backend_), c.answer);
  const std::optional<DWORD> word = Mailbox(melvane::kCommand);
  // Only the low 16 bits of the command word are compared as the code; the upper bits are not
  // checked. A word of 0x0001000D would therefore match code 13.
  EXPECT_EQ(word ? std::optional<DWORD>(*word & 0xFFFFu) : std::nullopt, c.code);
  EXPECT_EQ(Mailbox(melvane::kCommandValue), c.value);
  EXPECT_EQ(debug_.Text(), c.debug);
}

// The traces below print the next-track flag as 1 and the previous-track flag as 2, so this mask
// prints as 3.
constexpr DWORD kNextAndPrevious = melvane::kAvailableNext | melvane::kAvailablePrevious;

// VolumeUp and VolumeDown read the published volume, treat an unreadable one as 0, and move it by
// 5. So 40 gives 45 or 35, 99 gives 104 (the sum is sent unchanged), and 3 going down gives 0. At
// 100 going up, or 0 going down, they send nothing and answer 0. GetForward answers 1 for the next
// flag, while GetRewind answers the previous flag's own value, 2. ToggleSetting sends the inverse
// of bit 0 of the setting: 0x46 gives 1 and 0x41 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Operations, BackEndOperationTest,
    ::testing::Values(
        BackEndCase{"VolumeUpStepsByFive",
                    {{melvane::kVolume, 40}},
                    [](AcMV& b) { return DWORD(b.VolumeUp()); },
                    1,
                    13,
                    45,
                    u"AcMV::VolumeUp() current dwVolume = 40\r\n"},
        BackEndCase{"VolumeUpFromNinetyNine",
                    {{melvane::kVolume, 99}},
                    [](AcMV& b) { return DWORD(b.VolumeUp()); },
                    1,
                    13,
                    104,
                    u"AcMV::VolumeUp() current dwVolume = 99\r\n"},
        BackEndCase{"VolumeUpStopsAtOneHundred",
                    {{melvane::kVolume, 100}},
                    [](AcMV& b) { return DWORD(b.VolumeUp()); },
                    0,
                    std::nullopt,
                    std::nullopt,
                    u"AcMV::VolumeUp() current dwVolume = 100\r\n"},
        BackEndCase{"VolumeUpFromAnUnreadableVolume",
                    {},
                    [](AcMV& b) { return DWORD(b.VolumeUp()); },
                    1,
                    13,
                    5,
                    u"AcMV::VolumeUp() current dwVolume = 0\r\n"},
        BackEndCase{"VolumeDownStepsByFive",
                    {{melvane::kVolume, 40}},
                    [](AcMV& b) { return DWORD(b.VolumeDown()); },
                    1,
                    13,
                    35,
                    u"AcMV::VolumeDown() current dwVolume = 40\r\n"},
        BackEndCase{"VolumeDownToZero",
                    {{melvane::kVolume, 5}},
                    [](AcMV& b) { return DWORD(b.VolumeDown()); },
                    1,
                    13,
                    0,
                    u"AcMV::VolumeDown() current dwVolume = 5\r\n"},
        BackEndCase{"VolumeDownBelowFiveStopsAtZero",
                    {{melvane::kVolume, 3}},
                    [](AcMV& b) { return DWORD(b.VolumeDown()); },
                    1,
                    13,
                    0,
                    u"AcMV::VolumeDown() current dwVolume = 3\r\n"},
        BackEndCase{"VolumeDownStopsAtZero",
                    {{melvane::kVolume, 0}},
                    [](AcMV& b) { return DWORD(b.VolumeDown()); },
                    0,
                    std::nullopt,
                    std::nullopt,
                    u"AcMV::VolumeDown() current dwVolume = 0\r\n"},
        BackEndCase{"GetVolume", {{melvane::kVolume, 40}}, [](AcMV& b) { return b.GetVolume(); }, 40, {}, {}, u""},
        BackEndCase{"GetVolumeUnreadable", {}, [](AcMV& b) { return b.GetVolume(); }, 0, {}, {}, u""},
        BackEndCase{"ForwardWithANextTrack",
                    {{melvane::kAvailable, kNextAndPrevious}},
                    [](AcMV& b) { return b.GetForward(); },
                    1,
                    {},
                    {},
                    u"AcMV::GetForward() dwStatus = 3\r\n"},
        BackEndCase{"ForwardWithOnlyAPreviousTrack",
                    {{melvane::kAvailable, melvane::kAvailablePrevious}},
                    [](AcMV& b) { return b.GetForward(); },
                    0,
                    {},
                    {},
                    u"AcMV::GetForward() dwStatus = 2\r\n"},
        BackEndCase{"RewindAnswersTheMaskValue",
                    {{melvane::kAvailable, kNextAndPrevious}},
                    [](AcMV& b) { return b.GetRewind(); },
                    2,
                    {},
                    {},
                    u"AcMV::GetRewind() dwStatus = 3\r\n"},
        BackEndCase{"RewindWithOnlyANextTrack",
                    {{melvane::kAvailable, melvane::kAvailableNext}},
                    [](AcMV& b) { return b.GetRewind(); },
                    0,
                    {},
                    {},
                    u"AcMV::GetRewind() dwStatus = 1\r\n"},
        BackEndCase{"ToggleSettingSetsAClearBit",
                    {{melvane::kSetting, 0x46}},
                    [](AcMV& b) { return DWORD(b.ToggleSetting()); },
                    1,
                    9,
                    1,
                    u""},
        BackEndCase{"ToggleSettingClearsASetBit",
                    {{melvane::kSetting, 0x41}},
                    [](AcMV& b) { return DWORD(b.ToggleSetting()); },
                    1,
                    9,
                    0,
                    u""},
        BackEndCase{
            "SettingBitSet", {{melvane::kSetting, 0x41}}, [](AcMV& b) { return b.GetSettingBit(); }, 1, {}, {}, u""},
        BackEndCase{
            "SettingBitClear", {{melvane::kSetting, 0x46}}, [](AcMV& b) { return b.GetSettingBit(); }, 0, {}, {}, u""},
        BackEndCase{"Stop", {}, [](AcMV& b) { return DWORD(b.Stop()); }, 1, 4, {}, u"AcMV::Stop()\r\n"},
        BackEndCase{"Forward", {}, [](AcMV& b) { return DWORD(b.Forward()); }, 1, 5, {}, u"AcMV::Forward()\r\n"},
        BackEndCase{"Rewind", {}, [](AcMV& b) { return DWORD(b.Rewind()); }, 1, 7, {}, u"AcMV::Rewind()\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// UnHook clears the hooked flag and answers 1 each time. It traces every call and writes no
// command to the mailbox.
TEST_F(BackEndTest, UnHookLetsGoAndSaysSo) {
  backend_.SetHooked(true);
  EXPECT_EQ(backend_.UnHook(), 1);
  EXPECT_FALSE(backend_.IsHooked());
  EXPECT_EQ(backend_.UnHook(), 1) << "letting go twice is no failure";
  EXPECT_EQ(debug_.Text(), u"AcMV::UnHook()\r\nAcMV::UnHook()\r\n");
  EXPECT_FALSE(Mailbox(melvane::kCommand)) << "the audio manager is told nothing";
}

TEST_F(BackEndTest, TagsAreReadIntoTheCallersBufferWhenTheyFit) {
  PublishText(melvane::kTitle, u"Song");
  PublishText(melvane::kArtist, u"Band");
  const struct {
    const char* what;
    int (AcMV::*reader)(char16_t*, DWORD);
    DWORD count;
    int answer;
    std::u16string text;
  } cases[] = {
      {"title", &AcMV::GetTitle, 260, 1, u"Song"},
      {"title with just room for it", &AcMV::GetTitle, 5, 1, u"Song"},
      {"title without room for its terminator", &AcMV::GetTitle, 4, 0, u""},
      {"artist", &AcMV::GetArtist, 260, 1, u"Band"},
      {"album that was never published", &AcMV::GetAlbum, 260, 0, u""},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh zeroed buffer. Its text is compared only when the read succeeded;
    // failed reads are judged by their answer alone.
    std::array<char16_t, 260> buffer{};
    EXPECT_EQ((backend_.*c.reader)(buffer.data(), c.count), c.answer) << c.what;
    if (c.answer == 1) {
      EXPECT_EQ(std::u16string(buffer.data()), c.text) << c.what;
    }
  }
}

TEST_F(BackEndTest, UnknownStringsAnswerWhetherTheComposersCouldBeRead) {
  PublishText(melvane::kUnknownArtist, u"No Artist");
  PublishText(melvane::kUnknownGenre, u"No Genre");
  Velora::string artist, album, genre, composer;
  // The answer reflects only the composer. With artist and genre published but no composer it is
  // 0, yet those two are still filled, and the unpublished album comes back empty.
  EXPECT_EQ(backend_.GetUnknownStrings(&artist, &album, &genre, &composer), 0);
  EXPECT_EQ(artist.view(), u"No Artist");
  EXPECT_EQ(album.length(), 0);
  EXPECT_EQ(genre.view(), u"No Genre");

  PublishText(melvane::kUnknownComposer, u"No Composer");
  // Publishing the composer alone turns the answer to 1 for the same set of strings.
  EXPECT_EQ(backend_.GetUnknownStrings(&artist, &album, &genre, &composer), 1);
  EXPECT_EQ(composer.view(), u"No Composer");
}

}  // namespace
