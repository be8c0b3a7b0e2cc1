// The application's profile synchronisation: one table of phones (profile,
// busy statuses, sound type), a change made elsewhere, and the sound type and
// profile once every report has been handled.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/sound.h"
#include "services/machine_status/profile_sync_machine_status.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/services/machine_status/stored_values.h"

namespace {

using Velora::Services::ProfileSyncMachineStatus;
using velora::testing::Dword;
using velora::testing::Stored;
using velora::testing::StoredDword;
using velora::testing::StoredText;
using velora::testing::Text;

// Checks ProfileSyncMachineStatus keeping the sound type and the active profile in step. Each case
// stores a starting profile, busy statuses, and sound type, builds the object, makes one change
// while it watches, lets the reports settle, and compares the stored sound type and profile. From
// sounds to profile: none gives Silent; vibrate gives Vibrate except under Automatic; on turns
// Vibrate back to Normal. Under Automatic, a tentative or busy current or all-day appointment
// vibrates, and both free turn the sounds on. Building the object syncs once as well.
const HKEY HKCU = HKEY_CURRENT_USER;
constexpr char16_t kProfiles[] = u"ControlPanel\\Profiles";
constexpr char16_t kCurrent[] = u"System\\State\\Appointments\\Current";
constexpr char16_t kAllDay[] = u"System\\State\\Appointments\\Event";
// Raw Busy Status values as stored under the appointment keys.
constexpr DWORD kFree = 0, kTentative = 1, kBusy = 2;

Stored Profile(const char16_t* name) { return Text(HKCU, kProfiles, u"ActiveProfile", name); }
Stored SoundType(DWORD type) { return Dword(HKCU, kSoundStateKey, u"AllSoundsType", type); }

void SetSoundType(DWORD type) {
  SNDFILEINFO record{};
  record.sstType = type;
  // Goes through the sound API, as a change made elsewhere would, and the AllSoundsType it leaves
  // is what Observed reads.
  ASSERT_EQ(SndSetSound(SND_EVENT_ALL, &record, FALSE), S_OK);
}

void SetBusy(const char16_t* key, DWORD status) {
  ASSERT_EQ(RegistrySetDWORD(HKCU, key, u"Busy Status", status), S_OK);
}

std::string Observed() {
  // Reads as "<sound type> <profile>", with an absent value shown as "absent"; for example,
  // vibrate shows 0x00000002, none 0x00000003, and on 0x00000000.
  return StoredDword(HKCU, kSoundStateKey, u"AllSoundsType") + " " + StoredText(HKCU, kProfiles, u"ActiveProfile");
}

struct SyncCase {
  const char* what;
  std::vector<Stored> phone;
  std::function<void()> change;  // made while the object watches
  std::string expected;          // sound type and profile
};

std::vector<SyncCase> Cases() {
  const auto nothing = [] {};
  return {
      {"built while vibrating with Normal writes Vibrate",
       {Profile(u"Normal"), SoundType(SND_SOUNDTYPE_VIBRATE)},
       nothing,
       "0x00000002 Vibrate"},
      {"built in Automatic with a tentative appointment vibrates",
       {Profile(u"Automatic"), Dword(HKCU, kCurrent, u"Busy Status", kTentative)},
       nothing,
       "0x00000002 Automatic"},
      {"Automatic: the current appointment turning busy vibrates",
       {Profile(u"Automatic")},
       [] { SetBusy(kCurrent, kBusy); },
       "0x00000002 Automatic"},
      {"Automatic: the all-day appointment turning tentative vibrates",
       {Profile(u"Automatic")},
       [] { SetBusy(kAllDay, kTentative); },
       "0x00000002 Automatic"},
      {"Automatic: both free again turns the sounds on",
       {Profile(u"Automatic"), Dword(HKCU, kCurrent, u"Busy Status", kTentative)},
       [] { SetBusy(kCurrent, kFree); },
       "0x00000000 Automatic"},
      {"Normal: busy changes leave the sounds alone",
       {Profile(u"Normal")},
       [] {
         // Under Normal neither busy change touches the sounds, so the sound type stays absent.
         SetBusy(kCurrent, kBusy);
         SetBusy(kAllDay, kBusy);
       },
       "absent Normal"},
      {"sounds off elsewhere make the profile Silent, also from Automatic",
       {Profile(u"Automatic")},
       [] { SetSoundType(SND_SOUNDTYPE_NONE); },
       "0x00000003 Silent"},
      {"vibrate elsewhere makes the profile Vibrate",
       {Profile(u"Normal")},
       [] { SetSoundType(SND_SOUNDTYPE_VIBRATE); },
       "0x00000002 Vibrate"},
      {"vibrate elsewhere leaves Automatic",
       {Profile(u"Automatic")},
       [] { SetSoundType(SND_SOUNDTYPE_VIBRATE); },
       "0x00000002 Automatic"},
      {"sounds on elsewhere make Vibrate Normal",
       {Profile(u"Vibrate"), SoundType(SND_SOUNDTYPE_VIBRATE)},
       [] { SetSoundType(SND_SOUNDTYPE_ON); },
       "0x00000000 Normal"},
      {"choosing Automatic follows the appointment",
       {Profile(u"Normal"), Dword(HKCU, kCurrent, u"Busy Status", kBusy)},
       [] { ASSERT_EQ(RegistrySetString(HKCU, kProfiles, u"ActiveProfile", u"Automatic"), S_OK); },
       "0x00000002 Automatic"},
  };
}

class ProfileSyncTest : public velora::testing::MachineStatusTest {
 protected:
  // Each round delivers the reports of the writes made so far, among them
  // those the synchronisation's own callbacks made in the round before: a
  // change settles within three (sound, profile, sound).
  void Settle() {
    for (int round = 0; round < 3; ++round) ASSERT_NO_FATAL_FAILURE(WaitForReportsSoFar());
  }
};

class ProfileSyncTableTest : public ProfileSyncTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(ProfileSyncTableTest, KeepsProfileAndSoundsInStep) {
  ASSERT_NO_FATAL_FAILURE(velora::testing::Store(GetParam().phone));
  ProfileSyncMachineStatus status;
  // The change comes after construction, so it reaches the object through its watches rather than
  // at build time.
  ASSERT_NO_FATAL_FAILURE(GetParam().change());
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(Observed(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileSyncTableTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

TEST_F(ProfileSyncTest, ReleasedItFollowsNothing) {
  ASSERT_NO_FATAL_FAILURE(velora::testing::Store({Profile(u"Normal")}));
  // Released at once: the later sound change must reach no callback, so the profile stays Normal
  // while the sound type becomes 3.
  auto status = std::make_shared<ProfileSyncMachineStatus>();
  status.reset();
  ASSERT_NO_FATAL_FAILURE(SetSoundType(SND_SOUNDTYPE_NONE));
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(Observed(), "0x00000003 Normal");
}

// Between the application's removal of its dispatcher and the object's
// release, a callback can build no machine status: it lets the change go.
TEST_F(ProfileSyncTest, ACallbackWithoutADispatcherDoesNothing) {
  // Sound none with profile Normal would turn the profile Silent if a callback synced, so an
  // unchanged result shows that nothing ran.
  ASSERT_NO_FATAL_FAILURE(velora::testing::Store({Profile(u"Normal"), SoundType(SND_SOUNDTYPE_NONE)}));
  // With no dispatcher instance registered, both static callbacks are called with null arguments
  // and must not throw.
  Dispatcher::ClearInstances();
  EXPECT_NO_THROW(ProfileSyncMachineStatus::SoundChangedCallback(nullptr, nullptr, nullptr, 0));
  EXPECT_NO_THROW(ProfileSyncMachineStatus::ProfileChangedCallback(nullptr, nullptr, nullptr, 0));
  // The fixture's dispatcher is put back at index 0 before the check that the stored sound type
  // and profile are unchanged.
  Dispatcher::SetInstance(0, &dispatcher_);
  EXPECT_EQ(Observed(), "0x00000003 Normal");
}

}  // namespace
