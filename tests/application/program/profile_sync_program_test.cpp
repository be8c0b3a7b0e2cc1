// The running shell keeps the profile and the phone's sounds in step, each
// change made by velora-device in a process of its own.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "platform/shell/sound.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/change_collector.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// Registry key under HKEY_CURRENT_USER holding ActiveProfile. The helpers read it, the watch
// observes it, and the start-up test writes it before the shell runs.
constexpr char16_t kProfiles[] = u"ControlPanel\\Profiles";

// Gives "absent" when the read fails, so no comparison with a profile name can pass and the
// streamed message shows why. Each UTF-16 unit is narrowed to one char, which keeps ASCII names
// such as "Vibrate" as they are.
std::string Profile() {
  std::u16string name;
  if (FAILED(ce::RegistryReadString(HKEY_CURRENT_USER, kProfiles, u"ActiveProfile", &name))) return "absent";
  return std::string(name.begin(), name.end());
}

// The result of the read is not checked. SND_SOUNDTYPE_ON is what comes back whenever the read
// leaves `type` untouched.
DWORD SoundType() {
  DWORD type = SND_SOUNDTYPE_ON;
  RegistryGetDWORD(HKEY_CURRENT_USER, kSoundStateKey, u"AllSoundsType", &type);
  return type;
}

// Whether `holds` comes true within the time.
template <class Condition>
bool Within(std::chrono::milliseconds time, Condition holds) {
  // Polls every 5 ms. The condition is tested before the deadline, so one already true returns
  // true at once, even for a zero time. A one-second wait makes about 200 polls before giving up.
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class ProfileSyncProgramTest : public velora::testing::ProgramTest {
 protected:
  // Holds a fatal assertion inside a void helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test when the shell never logs its start.
  void StartShell() {
    shell_ = std::make_unique<ChildProcess>(Velora());
    ASSERT_NE(StartFirst(*shell_), nullptr);
  }
  // Asks a still-running shell to close through velora-device, then waits, so no shell outlives
  // its test. A shell that already ended is only reaped. shell_ stays null if StartShell was never
  // reached.
  void TearDown() override {
    if (shell_ && shell_->Running()) Device({"send", "close"});
    if (shell_) shell_->Wait();
  }
  // Prepends the tool's path and the test's device root. A non-zero exit fails fatally, hence the
  // ASSERT_NO_FATAL_FAILURE around each call.
  void Device(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    const ProcessResult result = RunProgram(words);
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  std::unique_ptr<ChildProcess> shell_;
};

// Each sound change is made by a separate process, and the shell must carry it into the profile
// within one second: vibrate gives Vibrate, on gives Normal.
TEST_F(ProfileSyncProgramTest, TheProfileFollowsTheSoundsWithinASecond) {
  ASSERT_NO_FATAL_FAILURE(StartShell());
  ASSERT_NO_FATAL_FAILURE(Device({"phone", "sound", "vibrate"}));
  EXPECT_TRUE(Within(std::chrono::seconds(1), [] { return Profile() == "Vibrate"; })) << Profile();
  ASSERT_NO_FATAL_FAILURE(Device({"phone", "sound", "on"}));
  EXPECT_TRUE(Within(std::chrono::seconds(1), [] { return Profile() == "Normal"; })) << Profile();
}

// With the profile Automatic, a tentative appointment turns the sounds to vibrate and clearing it
// turns them back on, while the profile itself stays Automatic.
TEST_F(ProfileSyncProgramTest, InAutomaticTheSoundsFollowTheAppointment) {
  ASSERT_NO_FATAL_FAILURE(StartShell());
  ASSERT_NO_FATAL_FAILURE(Device({"status", "set", "ActiveProfile", "Automatic"}));
  ASSERT_NO_FATAL_FAILURE(
      Device({"phone", "appointment", "current", "Review", "2030-01-01T09:00", "2030-01-01T10:00", "tentative"}));
  EXPECT_TRUE(Within(velora::testing::TestDeadline(), [] { return SoundType() == SND_SOUNDTYPE_VIBRATE; }));
  ASSERT_NO_FATAL_FAILURE(Device({"phone", "appointment", "current", "clear"}));
  EXPECT_TRUE(Within(velora::testing::TestDeadline(), [] { return SoundType() == SND_SOUNDTYPE_ON; }));
  EXPECT_EQ(Profile(), "Automatic");
}

// The shell handles the phone's reports in write order: once it has made the
// profile Silent for sounds switched off after the appointment changed, it
// has handled that change too, and the only sound type written is ours.
TEST_F(ProfileSyncProgramTest, InNormalTheAppointmentChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartShell());
  // One collector takes both watches, so sound-type and profile reports arrive in a single
  // sequence in the order they were written.
  velora::testing::ChangeCollector writes;
  HREGNOTIFY soundWatch = nullptr, profileWatch = nullptr;
  ASSERT_EQ(ce::RegistryWatch(HKEY_CURRENT_USER, kSoundStateKey, u"AllSoundsType", writes.Callback(), &soundWatch),
            S_OK);
  ASSERT_EQ(ce::RegistryWatch(HKEY_CURRENT_USER, kProfiles, u"ActiveProfile", writes.Callback(), &profileWatch), S_OK);
  ASSERT_NO_FATAL_FAILURE(
      Device({"phone", "appointment", "current", "Review", "2030-01-01T09:00", "2030-01-01T10:00", "busy"}));
  // Sounds switched off after the busy appointment. In Normal the appointment must not have
  // written a sound type of its own.
  ASSERT_NO_FATAL_FAILURE(Device({"phone", "sound", "none"}));
  std::vector<std::vector<uint8_t>> soundTypes;
  // Waits until the ActiveProfile report comes in and keeps only the AllSoundsType reports seen up
  // to then.
  for (const auto& report : writes.WaitForValue(u"ActiveProfile")) {
    if (report.change.valueName == u"AllSoundsType") soundTypes.push_back(report.change.data);
  }
  RegistryCloseNotification(soundWatch);
  RegistryCloseNotification(profileWatch);
  EXPECT_EQ(Profile(), "Silent");
  // The DWORD arrives as four bytes, low byte first, so exactly one write of SND_SOUNDTYPE_NONE is
  // expected.
  EXPECT_EQ(soundTypes, (std::vector<std::vector<uint8_t>>{{SND_SOUNDTYPE_NONE, 0, 0, 0}}));
}

// Normal together with vibrating sounds is written before the shell starts. On start the shell
// brings the profile into line, giving Vibrate.
TEST_F(ProfileSyncProgramTest, StartingWhileVibratingWithNormalWritesVibrate) {
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kProfiles, u"ActiveProfile", u"Normal"), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSoundStateKey, u"AllSoundsType", SND_SOUNDTYPE_VIBRATE), S_OK);
  ASSERT_NO_FATAL_FAILURE(StartShell());
  EXPECT_EQ(Profile(), "Vibrate");
}

}  // namespace
