// Setting the phone's clock moves a device offset, never the host's clock,
// and the phone announces its time in "Time" at every set and every new
// minute while a publisher runs.
#include "platform/ce/time/time_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/clock_offset.h"
#include "platform/ce/time/time_zone.h"
#include "tests/support/change_collector.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace {

using velora::testing::ChangeCollector;
using velora::testing::DeviceTest;

// One second in FILETIME's 100 ns ticks.
constexpr FILETIME kSecond = 10'000'000;

// The conversion's result is not checked; a refused record gives 0.
FILETIME FileTimeOf(const SYSTEMTIME& time) {
  FILETIME fileTime = 0;
  SystemTimeToFileTime(&time, &fileTime);
  return fileTime;
}

// A published value must be exactly one SYSTEMTIME; the copy is cut to the shorter size so a short
// value cannot overrun, and the rest stays zero.
SYSTEMTIME Published(const ChangeCollector::Report& report) {
  SYSTEMTIME time{};
  EXPECT_EQ(report.change.data.size(), sizeof time);
  std::memcpy(&time, report.change.data.data(), std::min(sizeof time, report.change.data.size()));
  return time;
}

// Each test watches the time state value in the registry from before it starts, collects every
// change in times_, and closes the watch afterwards.
class TimeStateTest : public DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(ce::RegistryWatch(HKEY_LOCAL_MACHINE, kDateTimeStateKey, kTimeStateValue, times_.Callback(), &watch_),
              S_OK);
  }
  void TearDown() override { RegistryCloseNotification(watch_); }

  ChangeCollector times_;
  HREGNOTIFY watch_ = nullptr;
};

TEST_F(TimeStateTest, SettingTheClockMovesTheDevicesOffsetAndPublishesTheLocalTime) {
  const SYSTEMTIME target{2031, 6, 0, 15, 12, 0, 0, 0};
  // With no fake clock the set goes to a device offset over the host clock. The reading may lag
  // the target by up to 30 s to allow for the time spent between calls, and the offset is kept in
  // a clock file under the device root.
  ASSERT_TRUE(SetSystemTime(&target));
  const FILETIME now = ce::SystemTimeNow();
  EXPECT_GE(now, FileTimeOf(target));
  EXPECT_LT(now, FileTimeOf(target) + 30 * kSecond);
  EXPECT_TRUE(std::filesystem::exists(device_.path() / "clock"));

  const auto reports = times_.WaitFor(1);
  ASSERT_EQ(reports.size(), 1u);
  const SYSTEMTIME published = Published(reports[0]);
  // Central European summer time in June: two hours ahead of UTC.
  EXPECT_EQ(published.wYear, 2031);
  EXPECT_EQ(published.wHour, 14);

  // Another device keeps the host's time.
  const velora::testing::TempDeviceRoot other;
  // A fresh device root has no clock file, so its time is the host's, which this expects to be
  // more than a year before the target.
  EXPECT_LT(ce::SystemTimeNow(), FileTimeOf(target) - 365 * 24 * 3600 * kSecond);
}

TEST_F(TimeStateTest, AnInvalidTimeLeavesTheClockAlone) {
  const SYSTEMTIME invalid{2031, 13, 0, 1, 0, 0, 0, 0};
  SetLastError(ERROR_SUCCESS);
  // Month 13 is refused before anything is stored: no offset and no clock file.
  EXPECT_FALSE(SetSystemTime(&invalid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ce::ClockOffset(), 0);
  EXPECT_FALSE(std::filesystem::exists(device_.path() / "clock"));
}

// A clock that cannot be kept on the device root leaves why as the last
// error: the disk that is full, the root that is read-only.
TEST_F(TimeStateTest, AClockThatCannotBeKeptSaysWhy) {
  const SYSTEMTIME target{2031, 6, 0, 15, 12, 0, 0, 0};
  {
    // A 1 MiB filesystem, once filled, gives a root with no room; the root is switched back before
    // the block ends and the filesystem goes away.
    velora::testing::SmallFilesystem disk(device_.path() / "small", 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
    disk.Fill();
    ce::SetDeviceRoot(device_.path() / "small");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetSystemTime(&target));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    ce::SetDeviceRoot(device_.path());
  }
  {
    // A read-only view of the same root refuses the write.
    const velora::testing::ReadOnlyView view(device_.path());
    ASSERT_TRUE(view.mounted());
    ce::SetDeviceRoot(view.path());
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetSystemTime(&target));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
    ce::SetDeviceRoot(device_.path());
  }
  EXPECT_EQ(ce::ClockOffset(), 0) << "the phone keeps the host's time";
}

TEST_F(TimeStateTest, WithAFakeClockTheFakeIsSet) {
  // With a fake clock in force, SetSystemTime moves the fake to exactly the target and stores no
  // offset.
  ce::FakeClock clock(0, 0);
  const SYSTEMTIME target{2030, 1, 0, 2, 3, 4, 5, 0};
  ASSERT_TRUE(SetSystemTime(&target));
  EXPECT_EQ(ce::SystemTimeNow(), FileTimeOf(target));
  EXPECT_EQ(ce::ClockOffset(), 0);
}

TEST_F(TimeStateTest, APublisherAnnouncesEachNewMinuteOnly) {
  // 10:00:59.5 local, winter time.
  ce::FakeClock clock(0, FileTimeOf({2026, 12, 0, 14, 9, 0, 59, 500}));
  // The publisher is made before the moves. Of the two 300 ms steps only the second crosses into a
  // new minute, and the one report carries 10:01.
  const ce::MinuteTimePublisher publisher;
  clock.Advance(300);  // 10:00:59.8: the same minute
  clock.Advance(300);  // 10:01:00.1
  const auto reports = times_.WaitFor(1);
  ASSERT_EQ(reports.size(), 1u);
  const SYSTEMTIME published = Published(reports[0]);
  EXPECT_EQ(published.wHour, 10);
  EXPECT_EQ(published.wMinute, 1);
}

}  // namespace
