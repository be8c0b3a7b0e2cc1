// velora-device's phone command in this process, where the stand-ins it
// drives can be asked directly: the SIM as a program's query finds it, the
// ring tone as the sound settings hold it, a radio that is not there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/phone/sim.h"
#include "platform/shell/sound.h"
#include "tests/support/device_fixture.h"
#include "tools/velora-device/commands.h"

namespace {

using PhoneCommandInProcessTest = velora::testing::DeviceTest;

int Phone(std::vector<std::string> words) {
  words.insert(words.begin(), "phone");
  std::ostringstream out, err;
  return velora::device::RunCommand(words, out, err);
}

struct SimCase {
  std::vector<std::string> sets;  // the SIM words, in order
  HRESULT query;
  DWORD state;  // when the query succeeds
};

class SimWordTest : public PhoneCommandInProcessTest, public ::testing::WithParamInterface<SimCase> {};

TEST_P(SimWordTest, IsWhatAQueryFinds) {
  for (const std::string& word : GetParam().sets) ASSERT_EQ(Phone({"sim", word}), velora::device::kExitOk);
  HSIM sim = nullptr;
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &sim), S_OK);
  DWORD state = 0;
  EXPECT_EQ(SimGetPhoneLockedState(sim, &state), GetParam().query);
  if (SUCCEEDED(GetParam().query)) {
    EXPECT_EQ(state, GetParam().state);
  }
  SimDeinitialize(sim);
}

INSTANTIATE_TEST_SUITE_P(Words, SimWordTest,
                         ::testing::Values(SimCase{{"ready"}, S_OK, SIM_LOCKEDSTATE_READY},
                                           SimCase{{"locked"}, S_OK, SIM_LOCKEDSTATE_SIM_PIN},
                                           SimCase{{"absent"}, kSimErrorNoCard, 0},
                                           SimCase{{"absent", "locked"}, S_OK, SIM_LOCKEDSTATE_SIM_PIN}));

TEST_F(PhoneCommandInProcessTest, ARingToneIsNamedByItsFile) {
  ASSERT_EQ(Phone({"ringtone", "\\My Documents\\Tone.mp3"}), velora::device::kExitOk);
  SNDFILEINFO tone{};
  ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONE_LINE1, &tone), S_OK);
  EXPECT_EQ(std::u16string(tone.szPathName), u"\\My Documents\\Tone.mp3");
  EXPECT_EQ(std::u16string(tone.szDisplayName), u"Tone");
}

TEST_F(PhoneCommandInProcessTest, ARadioThePhoneDoesNotHaveCannotBeSwitched) {
  EXPECT_EQ(Phone({"cell", "on"}), velora::device::kExitFailed);
  EXPECT_EQ(Phone({"wifi", "connected"}), velora::device::kExitFailed);
}

}  // namespace
