// The communications settings: which switches can be used for each state of
// the radios, and what the manager fires when that state changes.
#include "services/machine_status/communications/settings_item_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/wireless.h"
#include "tests/services/machine_status/machine_status_fixture.h"

namespace {

using Velora::Services::CommunicationsSettings::SettingsItemManager;
using Velora::Services::CommunicationsSettings::SettingsRequirements;
using Velora::Services::CommunicationsSettings::SettingType;
using Types = std::vector<int32_t>;

struct Radios {
  // The defaults are everything on and flight mode off, so SetRadios({}) gives the state in which
  // every switch is enabled.
  bool flightMode = false;
  bool phoneRadio = true;
  bool wifi = true;
  bool syncConfigured = true;
};

void SetRadios(const Radios& radios) {
  // SetWirelessState gets 0 for flight mode and 1 otherwise. The radio-off status bit is set when
  // the phone radio is off.
  ASSERT_EQ(SetWirelessState(radios.flightMode ? 0 : 1), S_OK);
  ASSERT_EQ(phone::SetStatusBits(phone::kStatusRadioOff, !radios.phoneRadio), S_OK);
  ASSERT_EQ(phone::SetWifiBits(radios.wifi, false), S_OK);
  ASSERT_EQ(RegistrySetDWORD(
                HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"ActiveSyncConfigured", radios.syncConfigured ? 1 : 0),
            S_OK);
}

// Every setting type, NONE and the data connections included.
Types EnabledTypes(const SettingsItemManager& manager) {
  Types enabled;
  // Counts from NONE up to MicrosoftPush as plain integers, so the result is in ascending type
  // order, and the expected lists must be in that order too.
  for (int32_t type = SettingType::NONE; type <= SettingType::MicrosoftPush; ++type) {
    if (manager.GetEnabled(type)) enabled.push_back(type);
  }
  return enabled;
}

class FiredTypes {
 public:
  // Connects in the constructor, so only changes made after construction are recorded.
  explicit FiredTypes(SettingsItemManager& manager) { manager.OnEnabledChanged.Connect(this, &FiredTypes::Add); }
  void Add(int32_t type) { types.push_back(type); }
  Types types;
};

class SettingsItemManagerTest : public velora::testing::MachineStatusTest {
 protected:
  // Lets every evaluation the writes so far have queued run.
  void RunQueuedEvaluations() {
    // Waits for the change reports so far and then runs everything they queued, so the manager has
    // re-evaluated before the test checks.
    WaitForReportsSoFar();
    PumpWaiting();
  }
};

struct StateCase {
  const char* what;
  Radios radios;
  Types enabled;
};

class SettingsStateTest : public SettingsItemManagerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(SettingsStateTest, EnablesTheSwitchesTheStateAllows) {
  SetRadios(GetParam().radios);
  const SettingsItemManager manager;
  EXPECT_EQ(EnabledTypes(manager), GetParam().enabled);
}

using T = SettingType;
// Flight mode enables AirplaneMode alone. MicrosoftPush needs synchronisation to be configured and
// at least one of the phone radio and Wi-Fi to be on. The other switches stay enabled whatever the
// radios are.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsStateTest,
    ::testing::Values(StateCase{"flight mode allows only itself", {true, true, true, true}, {T::AirplaneMode}},
                      StateCase{"everything on",
                                {false, true, true, true},
                                {T::AirplaneMode, T::Phone, T::Bluetooth, T::WiFi, T::MicrosoftPush}},
                      StateCase{"push over Wi-Fi alone",
                                {false, false, true, true},
                                {T::AirplaneMode, T::Phone, T::Bluetooth, T::WiFi, T::MicrosoftPush}},
                      StateCase{"push over the phone radio alone",
                                {false, true, false, true},
                                {T::AirplaneMode, T::Phone, T::Bluetooth, T::WiFi, T::MicrosoftPush}},
                      StateCase{"no push without a radio",
                                {false, false, false, true},
                                {T::AirplaneMode, T::Phone, T::Bluetooth, T::WiFi}},
                      StateCase{"no push without synchronisation",
                                {false, true, true, false},
                                {T::AirplaneMode, T::Phone, T::Bluetooth, T::WiFi}}),
    [](const auto& info) { return velora::testing::CaseName(info.param.what); });

TEST_F(SettingsItemManagerTest, LeavingFlightModeFiresForEachSwitchItEnablesInOrder) {
  SetRadios({.flightMode = true, .syncConfigured = false});
  SettingsItemManager manager;
  FiredTypes fired(manager);
  ASSERT_EQ(SetWirelessState(1), S_OK);
  RunQueuedEvaluations();
  // With synchronisation off, leaving flight mode fires Phone, Bluetooth and WiFi in type order.
  // MicrosoftPush fires only after ActiveSyncConfigured is set.
  EXPECT_EQ(fired.types, (Types{T::Phone, T::Bluetooth, T::WiFi}));
  fired.types.clear();
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"ActiveSyncConfigured", 1), S_OK);
  RunQueuedEvaluations();
  EXPECT_EQ(fired.types, (Types{T::MicrosoftPush}));
}

TEST_F(SettingsItemManagerTest, ChangesThatLeaveEverySwitchAsItWasFireNothing) {
  SetRadios({});
  SettingsItemManager manager;
  FiredTypes fired(manager);
  const struct {
    const char* what;
    void (*change)();
  } cases[] = {
      {"the data radio alone", [] { ASSERT_EQ(phone::SetDataServices(false), S_OK); }},
      {"Wi-Fi off and on again",
       [] {
         ASSERT_EQ(phone::SetWifiBits(false, false), S_OK);
         ASSERT_EQ(phone::SetWifiBits(true, false), S_OK);
       }},
      {"flight mode on and off again",
       [] {
         ASSERT_EQ(SetWirelessState(0), S_OK);
         ASSERT_EQ(SetWirelessState(1), S_OK);
       }},
  };
  // The cases run in turn on the same manager. Each must queue at least one evaluation, yet fire
  // nothing, because the set of enabled switches ends up as it was. In the on-and-off cases, both
  // writes happen before the reports are waited for.
  for (const auto& [what, change] : cases) {
    const size_t before = dispatcher_.QueuedCount();
    change();
    WaitForReportsSoFar();
    EXPECT_GT(dispatcher_.QueuedCount(), before) << what << ": no evaluation was queued";
    PumpWaiting();
    EXPECT_EQ(fired.types, Types{}) << what;
  }
}

TEST_F(SettingsItemManagerTest, AManagerDestroyedWithAnEvaluationQueuedRunsNone) {
  SetRadios({.flightMode = true});
  auto manager = std::make_unique<SettingsItemManager>();
  FiredTypes fired(*manager);
  ASSERT_EQ(SetWirelessState(1), S_OK);
  WaitForReportsSoFar();
  ASSERT_GT(dispatcher_.QueuedCount(), 0u);
  // The manager is destroyed while its evaluation is still queued. Pumping afterwards runs none of
  // it and leaves the queue empty.
  manager.reset();
  PumpWaiting();
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  EXPECT_EQ(fired.types, Types{});
}

TEST_F(SettingsItemManagerTest, AChangedRequirementListCountsAtTheNextEvaluation) {
  SetRadios({});
  SettingsItemManager manager;
  const auto items = manager.GetAllSettingsItems();
  ASSERT_EQ(items->GetCount(), 5u);
  EXPECT_THROW(items->GetItem(5), std::out_of_range);
  // The Wi-Fi item, now asking for the phone radio as well.
  items->GetItem(3)->GetRequirements().push_back(SettingsRequirements::CellularRadioOn);
  FiredTypes fired(manager);
  ASSERT_EQ(phone::SetStatusBits(phone::kStatusRadioOff, true), S_OK);
  RunQueuedEvaluations();
  EXPECT_EQ(fired.types, (Types{T::WiFi}));
  EXPECT_FALSE(manager.GetEnabled(T::WiFi));
  EXPECT_TRUE(manager.GetEnabled(T::MicrosoftPush));
}

}  // namespace
