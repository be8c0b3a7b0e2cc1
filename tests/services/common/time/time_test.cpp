/*
 * Checks Time as a SYSTEMTIME record: when it counts as valid, how it converts to and from
 * FILETIME ticks, how the minutes between two values are counted, and how local and UTC
 * conversions behave. The conversion tests use the PhoneClock fixture and set the fake UTC clock
 * first, because ToLocal, ToUTC and GetNow take the zone's bias in effect at that moment, not at
 * the converted date. Conversions that fail are expected to yield the all-zero record, which
 * IsAllZero checks byte for byte.
 */
#include "services/common/time/time.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/services/common/time/time_fixture.h"

namespace {

using Velora::Services::Time;
using velora_test::At;
using velora_test::Text;

// Compares the raw SYSTEMTIME bytes of a Time, so any nonzero field counts, including the day of
// week and milliseconds that IsValid ignores.
bool IsAllZero(const Time& time) {
  static const SYSTEMTIME zero{};
  return std::memcmp(static_cast<const SYSTEMTIME*>(&time), &zero, sizeof zero) == 0;
}

// The fields run year, month, day of week, day, hour, minute, second, millisecond. Only year,
// month, day, hour and minute make a Time valid, so a weekday of 6, 59 seconds or 999 milliseconds
// on their own still leave it invalid.
TEST(Time, ValidWhenADateOrClockFieldIsSet) {
  const struct {
    SYSTEMTIME fields;
    bool valid;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, false},
      {{1, 0, 0, 0, 0, 0, 0, 0}, true},
      {{0, 1, 0, 0, 0, 0, 0, 0}, true},
      {{0, 0, 0, 1, 0, 0, 0, 0}, true},
      {{0, 0, 0, 0, 1, 0, 0, 0}, true},
      {{0, 0, 0, 0, 0, 1, 0, 0}, true},
      {{0, 0, 6, 0, 0, 0, 0, 0}, false},
      {{0, 0, 0, 0, 0, 0, 59, 0}, false},
      {{0, 0, 0, 0, 0, 0, 0, 999}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Time(c.fields).IsValid(), c.valid) << Text(c.fields);
  EXPECT_FALSE(Time().IsValid());
  EXPECT_TRUE(IsAllZero(Time()));
}

// The constructor and FromFileTime must agree. Ticks count 100 ns from 1601-01-01, a Monday (day
// of week 1); 12'345'678 ticks add 1.2345678 s, shown as 1.234 because the milliseconds are
// truncated. Zero and a value with the top bit set both give the all-zero record.
TEST(Time, FromFileTime) {
  const struct {
    FILETIME fileTime;
    const char* text;  // empty for the all-zero Time
    uint16_t dayOfWeek;
  } cases[] = {
      {0, "", 0},
      {1, "1601-01-01 00:00:00.000", 1},
      {116444736000000000ull, "1970-01-01 00:00:00.000", 4},
      {116444736000000000ull + 12'345'678, "1970-01-01 00:00:01.234", 4},
      {0x8000000000000000ull, "", 0},
  };
  for (const auto& c : cases) {
    for (const Time& time : {Time(c.fileTime), Time::FromFileTime(c.fileTime)}) {
      if (*c.text == '\0') {
        EXPECT_TRUE(IsAllZero(time)) << c.fileTime;
        continue;
      }
      EXPECT_EQ(Text(time), c.text);
      EXPECT_EQ(time.wDayOfWeek, c.dayOfWeek) << c.text;
    }
  }
}

// One day is 86400 s, or 864000000000 ticks, and one millisecond is 10000 ticks, so 1601-01-02
// 00:00:00.001 gives 864000010000. Anything invalid or not a real calendar date yields 0.
TEST(Time, FileTimeOfTheValue) {
  const struct {
    Time time;
    int64_t fileTime;
  } cases[] = {
      {Time(), 0},
      {At(1970, 1, 1), 116444736000000000ll},
      {At(1601, 1, 2, 0, 0, 0, 1), 864000010000ll},
      // Valid, but not a date: the platform refuses it.
      {Time(SYSTEMTIME{0, 0, 0, 0, 0, 5, 0, 0}), 0},
      {At(2027, 2, 29), 0},
      // Not valid although the seconds are set.
      {Time(SYSTEMTIME{0, 0, 0, 0, 0, 0, 30, 0}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.time.GetFileTimeInt64(), c.fileTime) << Text(c.time);
}

// The count is the second value minus the first, cut toward zero: 10:00 to 09:59:30 is -30 s and
// gives 0, while 10:00 to 09:58:30 is -90 s and gives -1. The script variant wraps the 64-bit
// count to 32 bits: 2313649440 minus 2^32 is -1981317856.
TEST(Time, MinutesBetweenTruncateTowardZero) {
  const struct {
    Time first;
    Time second;
    int64_t minutes;
    int32_t scriptMinutes;
  } cases[] = {
      {At(2027, 3, 5, 10, 0), At(2027, 3, 5, 9, 59, 30), 0, 0},
      {At(2027, 3, 5, 9, 0), At(2027, 3, 5, 10, 30), 90, 90},
      {At(2027, 3, 5, 10, 30), At(2027, 3, 5, 9, 0), -90, -90},
      {At(2027, 3, 5, 10, 0), At(2027, 3, 5, 9, 58, 30), -1, -1},
      {At(2027, 3, 5, 9, 58, 30), At(2027, 3, 5, 10, 0), 1, 1},
      {At(2027, 3, 4, 23, 59, 59, 999), At(2027, 3, 5, 0, 0), 0, 0},
      // An invalid Time counts from 1 January 1601.
      {Time(), At(1601, 1, 2), 1440, 1440},
      {At(1601, 1, 2), Time(), -1440, -1440},
      {Time(), Time(), 0, 0},
      // Scripts get the count cut to 32 bits.
      {Time(), At(6000, 1, 1), 2313649440ll, -1981317856},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Time::GetMinutesBetween(c.first, c.second), c.minutes) << Text(c.first) << " to " << Text(c.second);
    EXPECT_EQ(Time::GetMinutesBetweenTheseTwoTimes(c.first, c.second), c.scriptMinutes) << Text(c.first);
  }
}

using TimeConversion = velora_test::PhoneClock;

// With now in July the two-hour summer bias is applied to a January date, and with now in January
// the one-hour bias to a July date. In each repeated-hour case now equals the converted UTC, so
// 00:30 and 01:30 UTC both map to local 02:30, and each maps back to its own UTC only because the
// bias at now differs.
TEST_F(TimeConversion, LocalAndUtcUseTheBiasInEffectNow) {
  const struct {
    Time utcNow;
    Time utc;
    Time local;
  } cases[] = {
      {At(2027, 7, 1, 12), At(2027, 7, 1, 12, 0, 0, 250), At(2027, 7, 1, 14, 0, 0, 250)},
      // A winter date read in summer, and a summer date read in winter.
      {At(2027, 7, 1, 12), At(2027, 1, 15, 12), At(2027, 1, 15, 14)},
      {At(2027, 1, 15, 12), At(2027, 7, 1, 12), At(2027, 7, 1, 13)},
      {At(2027, 1, 15, 12), At(2027, 12, 31, 23, 30), At(2028, 1, 1, 0, 30)},
      // The repeated hour: local 02:30 is a different UTC time in each pass.
      {At(2027, 10, 31, 0, 30), At(2027, 10, 31, 0, 30), At(2027, 10, 31, 2, 30)},
      {At(2027, 10, 31, 1, 30), At(2027, 10, 31, 1, 30), At(2027, 10, 31, 2, 30)},
      // Local 02:30 on the spring change day never shows, yet it converts.
      {At(2027, 3, 28, 1, 0), At(2027, 3, 28, 0, 30), At(2027, 3, 28, 2, 30)},
      {At(2027, 3, 28, 0, 59), At(2027, 3, 28, 1, 30), At(2027, 3, 28, 2, 30)},
  };
  for (const auto& c : cases) {
    SetUtcNow(c.utcNow);
    const Time local = c.utc.ToLocal();
    const Time utc = c.local.ToUTC();
    EXPECT_EQ(Text(local), Text(c.local)) << "now " << Text(c.utcNow);
    EXPECT_EQ(Text(utc), Text(c.utc)) << "now " << Text(c.utcNow);
  }
}

// Now is set in winter, so the bias is one hour. The zero record, one with only seconds set, 30
// February and hour 24 all convert to the all-zero record in both directions.
TEST_F(TimeConversion, WhatIsNoTimeStaysNoTime) {
  SetUtcNow(At(2027, 1, 15, 12));
  const Time cases[] = {
      Time(),
      Time(SYSTEMTIME{0, 0, 0, 0, 0, 0, 30, 0}),
      At(2027, 2, 30, 12),
      At(2027, 1, 1, 24),
  };
  for (const Time& time : cases) {
    EXPECT_TRUE(IsAllZero(time.ToUTC())) << Text(time);
    EXPECT_TRUE(IsAllZero(time.ToLocal())) << Text(time);
  }
  // One hour east of UTC, the first minutes of 1601 local were before 1601 in UTC.
  EXPECT_TRUE(IsAllZero(At(1601, 1, 1, 0, 10).ToUTC()));
  EXPECT_EQ(Text(At(1601, 1, 1, 0, 10).ToLocal()), "1601-01-01 01:10:00.000");
}

// The fake clock advances in milliseconds: 1000 moves from 00:59:59 to 01:00:00 UTC, where local
// time jumps from 01:59:59 to 03:00:00, 60 minutes and 1 second apart, which counts as 60. In
// autumn 3600 * 1000 ms later the local time is again 02:30 on a Sunday (day of week 0), so the
// two values are zero minutes apart.
TEST_F(TimeConversion, NowSkipsAndRepeatsAnHourAtTheChanges) {
  SetUtcNow(At(2027, 3, 28, 0, 59, 59));
  const Time beforeSpring = Time::GetNow();
  clock_.Advance(1000);
  const Time afterSpring = Time::GetNow();
  EXPECT_EQ(Text(beforeSpring), "2027-03-28 01:59:59.000");
  EXPECT_EQ(Text(afterSpring), "2027-03-28 03:00:00.000");
  EXPECT_EQ(Time::GetMinutesBetween(beforeSpring, afterSpring), 60);

  SetUtcNow(At(2027, 10, 31, 0, 30));
  const Time firstPass = Time::GetNow();
  clock_.Advance(3600 * 1000);
  const Time secondPass = Time::GetNow();
  EXPECT_EQ(Text(firstPass), "2027-10-31 02:30:00.000");
  EXPECT_EQ(Text(secondPass), Text(firstPass));
  EXPECT_EQ(secondPass.wDayOfWeek, 0);
  EXPECT_EQ(Time::GetMinutesBetween(firstPass, secondPass), 0);
}

}  // namespace
