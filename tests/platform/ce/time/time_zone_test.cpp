/*
 * Checks local time through the time zone: GetLocalTime and GetTimeZoneInformation for the
 * default, a southern and a fixed zone, the file time conversions and their range limits, and the
 * refusal of bad zone records. Each case sets UTC on the fixture's FakeClock and reads the local
 * result at that instant. The cases show the default zone one hour ahead of UTC in winter and two
 * in summer. It changes at 01:00 UTC on the last Sunday of March and of October.
 */
#include "platform/ce/time/time_zone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"

namespace {

// Builds a UTC FILETIME from calendar fields; the conversion is expected to succeed.
FILETIME At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second = 0) {
  const SYSTEMTIME time{year, month, 0, day, hour, minute, second, 0};
  FILETIME fileTime = 0;
  EXPECT_TRUE(SystemTimeToFileTime(&time, &fileTime));
  return fileTime;
}

std::string Text(const SYSTEMTIME& t) {
  char text[40];
  snprintf(
      text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

std::string Text(FILETIME fileTime) {
  SYSTEMTIME time{};
  EXPECT_TRUE(FileTimeToSystemTime(&fileTime, &time));
  return Text(time);
}

// Every test starts from the sample device's zone and leaves it so.
class TimeZone : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SetTimeZoneInformation(&kDefault)); }
  void TearDown() override { SetTimeZoneInformation(&kDefault); }

  const TIME_ZONE_INFORMATION kDefault = ce::DefaultTimeZone();
  // Keeps a fake clock in force for the whole test, so every reading follows SetSystemTime.
  ce::FakeClock clock_;
};

// In March, local 02:00 standard at 01:00 UTC jumps to 03:00 daylight. In October, 03:00 daylight
// falls back to 02:00 standard, so 02:00 to 02:59 local occurs twice. Week 5 in the rule means the
// last Sunday, even in a month that has only four.
TEST_F(TimeZone, LocalTimeSkipsAnHourInSpringAndRepeatsOneInAutumn) {
  const struct {
    FILETIME utc;
    const char* local;
    DWORD zoneId;
  } cases[] = {
      {At(2027, 1, 15, 12, 0), "2027-01-15 13:00:00", TIME_ZONE_ID_STANDARD},
      // 28 March 2027 is the fifth Sunday of March.
      {At(2027, 3, 28, 0, 59, 59), "2027-03-28 01:59:59", TIME_ZONE_ID_STANDARD},
      {At(2027, 3, 28, 1, 0), "2027-03-28 03:00:00", TIME_ZONE_ID_DAYLIGHT},
      {At(2027, 7, 1, 12, 0), "2027-07-01 14:00:00", TIME_ZONE_ID_DAYLIGHT},
      {At(2027, 10, 31, 0, 30), "2027-10-31 02:30:00", TIME_ZONE_ID_DAYLIGHT},
      {At(2027, 10, 31, 0, 59, 59), "2027-10-31 02:59:59", TIME_ZONE_ID_DAYLIGHT},
      {At(2027, 10, 31, 1, 0), "2027-10-31 02:00:00", TIME_ZONE_ID_STANDARD},
      {At(2027, 10, 31, 1, 30), "2027-10-31 02:30:00", TIME_ZONE_ID_STANDARD},
      {At(2027, 12, 31, 23, 30), "2028-01-01 00:30:00", TIME_ZONE_ID_STANDARD},
      // In October 2026 the last Sunday (25th) is only the fourth.
      {At(2026, 10, 18, 12, 0), "2026-10-18 14:00:00", TIME_ZONE_ID_DAYLIGHT},
      {At(2026, 10, 25, 0, 59), "2026-10-25 02:59:00", TIME_ZONE_ID_DAYLIGHT},
      {At(2026, 10, 25, 1, 0), "2026-10-25 02:00:00", TIME_ZONE_ID_STANDARD},
      {At(2026, 3, 29, 1, 0), "2026-03-29 03:00:00", TIME_ZONE_ID_DAYLIGHT},
  };
  for (const auto& c : cases) {
    clock_.SetSystemTime(c.utc);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    EXPECT_EQ(Text(local), c.local) << Text(c.utc);
    TIME_ZONE_INFORMATION zone{};
    EXPECT_EQ(GetTimeZoneInformation(&zone), c.zoneId) << Text(c.utc);
  }
}

TEST_F(TimeZone, SouthernAndFixedZones) {
  // UTC-3, daylight from the third Sunday of October to the third Sunday of February.
  TIME_ZONE_INFORMATION south{};
  // UTC is local plus Bias, so 180 minutes is UTC-3, and DaylightBias -60 makes daylight UTC-2.
  // Daylight runs from October to February across the new year, so January and 31 December are
  // daylight.
  south.Bias = 180;
  south.DaylightDate = {0, 10, 0, 3, 0, 0, 0, 0};
  south.StandardDate = {0, 2, 0, 3, 0, 0, 0, 0};
  south.DaylightBias = -60;
  // UTC+5:30 without daylight saving.
  TIME_ZONE_INFORMATION fixed{};
  // -330 minutes is UTC+5:30; with no change dates the id is TIME_ZONE_ID_UNKNOWN and the bias
  // reads back unchanged.
  fixed.Bias = -330;
  const struct {
    const TIME_ZONE_INFORMATION* zone;
    FILETIME utc;
    const char* local;
    DWORD zoneId;
  } cases[] = {
      {&south, At(2027, 1, 15, 12, 0), "2027-01-15 10:00:00", TIME_ZONE_ID_DAYLIGHT},
      {&south, At(2027, 7, 15, 12, 0), "2027-07-15 09:00:00", TIME_ZONE_ID_STANDARD},
      {&south, At(2027, 12, 31, 23, 0), "2027-12-31 21:00:00", TIME_ZONE_ID_DAYLIGHT},
      {&fixed, At(2027, 7, 15, 12, 0), "2027-07-15 17:30:00", TIME_ZONE_ID_UNKNOWN},
      {&fixed, At(2027, 1, 15, 20, 0), "2027-01-16 01:30:00", TIME_ZONE_ID_UNKNOWN},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetTimeZoneInformation(c.zone));
    clock_.SetSystemTime(c.utc);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    EXPECT_EQ(Text(local), c.local) << Text(c.utc);
    TIME_ZONE_INFORMATION zone{};
    EXPECT_EQ(GetTimeZoneInformation(&zone), c.zoneId) << Text(c.utc);
    EXPECT_EQ(zone.Bias, c.zone->Bias);
  }
}

// The way back uses the same bias as the way out, so it returns the exact UTC value, even in the
// repeated hour or the spring gap.
TEST_F(TimeZone, FileTimeConversionsApplyTodaysBiasToEveryDate) {
  const struct {
    FILETIME now;
    FILETIME utc;
    const char* local;
  } cases[] = {
      // A winter date read in summer is two hours ahead, a summer date read in winter one.
      {At(2027, 7, 1, 12, 0), At(2027, 1, 15, 12, 0), "2027-01-15 14:00:00"},
      {At(2027, 1, 15, 12, 0), At(2027, 7, 1, 12, 0), "2027-07-01 13:00:00"},
      // 02:30 local on the autumn change day maps back to either UTC hour,
      // depending on which pass of the repeated hour we are in.
      {At(2027, 10, 31, 0, 30), At(2027, 10, 31, 0, 30), "2027-10-31 02:30:00"},
      {At(2027, 10, 31, 1, 30), At(2027, 10, 31, 1, 30), "2027-10-31 02:30:00"},
      // A local time inside the spring gap still converts, with today's bias.
      {At(2027, 3, 28, 1, 0), At(2027, 3, 28, 0, 30), "2027-03-28 02:30:00"},
  };
  for (const auto& c : cases) {
    clock_.SetSystemTime(c.now);
    FILETIME local = 0;
    ASSERT_TRUE(FileTimeToLocalFileTime(&c.utc, &local));
    EXPECT_EQ(Text(local), c.local) << Text(c.now);
    FILETIME back = 0;
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(back, c.utc) << Text(c.now);
  }
}

TEST_F(TimeZone, ConversionsOutsideTheFileTimeRangeFail) {
  clock_.SetSystemTime(At(2027, 1, 15, 12, 0));
  // Now is winter, one hour ahead, which is 36000000000 ticks. Tick 0 converts forward, but local
  // 0 would need a UTC time before tick 0. The largest signed value overflows when the hour is
  // added, and the top-bit value and a null pointer are refused.
  const FILETIME zero = 0;
  const FILETIME tooLarge = 0x8000000000000000ull;
  const FILETIME largest = 0x7FFFFFFFFFFFFFFFull;
  FILETIME out = 0;
  EXPECT_TRUE(FileTimeToLocalFileTime(&zero, &out));
  EXPECT_EQ(out, 36000000000ull);
  EXPECT_FALSE(LocalFileTimeToFileTime(&zero, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(FileTimeToLocalFileTime(&largest, &out));
  EXPECT_FALSE(FileTimeToLocalFileTime(&tooLarge, &out));
  EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &out));
}

TEST_F(TimeZone, RefusedRecordsLeaveTheZoneAsItWas) {
  // Copies the default record and applies one change, so each refused record differs from a good
  // one in a single field.
  const auto with = [this](auto change) {
    TIME_ZONE_INFORMATION zone = kDefault;
    change(zone);
    return zone;
  };
  // A change date needs week 1 to 5, month 1 to 12, day of week 0 to 6, hour under 24 and no year.
  // A daylight date needs a standard date too, and both biases must stay within 24 hours.
  const TIME_ZONE_INFORMATION refused[] = {
      with([](auto& z) { z.DaylightDate.wDay = 0; }),
      with([](auto& z) { z.DaylightDate.wDay = 6; }),
      with([](auto& z) { z.StandardDate.wMonth = 13; }),
      with([](auto& z) { z.StandardDate.wDayOfWeek = 7; }),
      with([](auto& z) { z.StandardDate.wHour = 24; }),
      with([](auto& z) { z.DaylightDate.wYear = 2027; }),
      with([](auto& z) { z.StandardDate.wMonth = 0; }),
      with([](auto& z) { z.Bias = 24 * 60 + 1; }),
      with([](auto& z) { z.DaylightBias = -24 * 60 - 1; }),
  };
  for (const auto& zone : refused) {
    SetLastError(0);
    EXPECT_FALSE(SetTimeZoneInformation(&zone));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_FALSE(SetTimeZoneInformation(nullptr));
  // After the refusals and the null record, July noon UTC still reads as 14:00, the default zone's
  // summer time.
  clock_.SetSystemTime(At(2027, 7, 1, 12, 0));
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_EQ(Text(local), "2027-07-01 14:00:00");
}

}  // namespace
