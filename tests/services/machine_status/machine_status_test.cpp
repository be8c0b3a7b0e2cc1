// The machine-status object as a whole: instances share the phone, and one
// that goes away takes its queued changes and its watches with it.
#include "services/machine_status/machine_status.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_state.h"
#include "tests/services/machine_status/machine_status_fixture.h"

namespace {

using Velora::Services::MachineStatus;
using velora::testing::ChangeCollector;

// Checks MachineStatus as a whole against the fixture's device. Two instances see each other's
// writes through the shared stored values, and a zero is written rather than skipped. Destroying
// an instance discards the change reports queued for it and removes its watches. Setting the clock
// to itself produces a time-state report, and the current appointment counts as expired only when
// its end lies strictly before the fake clock's now. With only a temporary device root and no
// fixture, construction throws.
constexpr char16_t kPhone[] = u"System\\State\\Phone";
constexpr char16_t kCurrent[] = u"System\\State\\Appointments\\Current";

class MachineStatusObjectTest : public velora::testing::MachineStatusTest {};

// Counts OnValueChanged firings in the destroy test; it is global and outlives each test, so that
// test zeroes it first.
int g_fired = 0;
void CountFiring() { ++g_fired; }

TEST_F(MachineStatusObjectTest, TwoInstancesReadWhatEitherWrites) {
  MachineStatus first, second;
  EXPECT_TRUE(first.DisplayRotation.SetValue(90));
  // The second instance was built before the first wrote, yet reads 90, so the value is not a
  // snapshot taken at construction.
  EXPECT_EQ(second.DisplayRotation.GetValue(), 90u);
  EXPECT_TRUE(second.FadeColor.SetValue({1, 2, 3, 4}));
  DWORD stored = 0;
  ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"FadeColor", &stored), S_OK);
  // The colour {1, 2, 3, 4} is stored as 0x04010203: alpha in the top byte, then red, green, and
  // blue in the low byte.
  EXPECT_EQ(stored, 0x04010203u);
  EXPECT_EQ(first.FadeColor.GetValue(), (nuvex::Color{1, 2, 3, 4}));
}

TEST_F(MachineStatusObjectTest, SettingMissedCallsToZeroWritesZero) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kPhone, u"Missed Call Count", 4), S_OK);
  MachineStatus status;
  EXPECT_TRUE(status.MissedCalls.SetValue(0));
  // Seeded with 99 so that a read which left it untouched cannot pass; the stored 4 must become 0.
  DWORD stored = 99;
  ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kPhone, u"Missed Call Count", &stored), S_OK);
  EXPECT_EQ(stored, 0u);
}

TEST_F(MachineStatusObjectTest, DestroyingAnInstanceDropsItsQueuedChangeAndItsWatch) {
  g_fired = 0;
  auto status = std::make_unique<MachineStatus>();
  status->SignalStrength.OnValueChanged.Connect(&CountFiring);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhone, u"Signal Strength Raw", 17), S_OK);
  // The write is reported and queued on the fixture's dispatcher, not delivered, so exactly one
  // report waits before the instance goes.
  WaitForReportsSoFar();
  ASSERT_EQ(dispatcher_.QueuedCount(), 1u);
  status.reset();
  // Running what was queued after reset must not reach CountFiring, because the destroyed instance
  // took its queued change with it.
  PumpWaiting();
  EXPECT_EQ(g_fired, 0);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhone, u"Signal Strength Raw", 18), S_OK);
  WaitForReportsSoFar();
  // With the watch gone, a further write queues nothing at all.
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

TEST_F(MachineStatusObjectTest, SettingTheClockToItselfAnnouncesTheTime) {
  ChangeCollector changes;
  HREGNOTIFY watch = nullptr;
  ASSERT_EQ(ce::RegistryWatch(HKEY_LOCAL_MACHINE, kDateTimeStateKey, kTimeStateValue, changes.Callback(), &watch),
            S_OK);
  MachineStatus status;
  EXPECT_TRUE(status.SetSystemTimeByCurrentSystemTime());
  // Writing the same time still announces it, and the collector sees one report.
  EXPECT_EQ(changes.WaitFor(1).size(), 1u);
  RegistryCloseNotification(watch);
}

struct ExpiryCase {
  const char* what;
  std::optional<std::vector<BYTE>> endTime;
  bool expected;
};

std::vector<BYTE> FileTimeBytes(FILETIME time) {
  std::vector<BYTE> bytes(8);
  for (int i = 0; i < 8; ++i) bytes[i] = BYTE(time >> (8 * i));
  return bytes;
}

constexpr FILETIME kNow = 0x01DD8BADB0A21C00;  // 2026-12-14 09:30 UTC
// One minute in FILETIME's 100-nanosecond ticks: 60 s × 10,000,000.
constexpr FILETIME kMinute = 600'000'000;

class AppointmentExpiryTest : public velora::testing::MachineStatusTest,
                              public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(AppointmentExpiryTest, ComparesTheEndWithNow) {
  const ce::FakeClock clock(0, kNow);
  if (const auto& end = GetParam().endTime) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kCurrent, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"End Time", 0, REG_BINARY, end->data(), static_cast<DWORD>(end->size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  MachineStatus status;
  EXPECT_EQ(status.IsCurrentAppointmentExpired(), GetParam().expected);
}

// Absent, empty, and 3-byte end times read as not expired, and an end exactly at kNow is not
// expired either; only kNow - kMinute counts.
INSTANTIATE_TEST_SUITE_P(Table, AppointmentExpiryTest,
                         ::testing::Values(ExpiryCase{"absent", std::nullopt, false},
                                           ExpiryCase{"empty", std::vector<BYTE>{}, false},
                                           ExpiryCase{"short", std::vector<BYTE>{1, 2, 3}, false},
                                           ExpiryCase{"ended a minute ago", FileTimeBytes(kNow - kMinute), true},
                                           ExpiryCase{"ends in a minute", FileTimeBytes(kNow + kMinute), false},
                                           ExpiryCase{"ends now", FileTimeBytes(kNow), false}),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

TEST(MachineStatusWithoutDispatcherTest, ConstructionThrows) {
  velora::testing::TempDeviceRoot device;
  EXPECT_THROW(MachineStatus(), std::exception);
}

}  // namespace
