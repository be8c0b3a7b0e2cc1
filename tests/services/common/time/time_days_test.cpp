/*
 * Checks Time's calendar tests. IsSameDay shifts the other time by years, then months, then days,
 * clamps to the month's last day, and compares dates. Invalid or unrepresentable results answer
 * false. The today, yesterday, last-week and twenty-four-hour labels are judged on the local date
 * against a UTC now set through the PhoneClock fixture.
 */
#include <gtest/gtest.h>

#include <climits>

#include "services/common/time/time.h"
#include "tests/services/common/time/time_fixture.h"

namespace {

using Velora::Services::Time;
using velora_test::At;
using velora_test::Text;

// Each row asks whether mine falls on other's date after the shift. Example: 31 Jan 2028 plus one
// month clamps to 29 Feb, so 28 Feb is not that day.
TEST(TimeSameDay, CalendarArithmetic) {
  const struct {
    Time mine;
    Time other;
    int32_t years, months, days;
    bool same;
  } cases[] = {
      {At(2027, 3, 5, 23, 59), At(2027, 3, 5, 0, 0), 0, 0, 0, true},
      {At(2027, 3, 5), At(2027, 3, 6), 0, 0, 0, false},
      {At(2027, 1, 31), At(2026, 12, 31), 0, 1, 0, true},
      {At(2027, 2, 28), At(2027, 1, 31), 0, 1, 0, true},
      {At(2028, 2, 29), At(2028, 1, 31), 0, 1, 0, true},
      {At(2028, 2, 28), At(2028, 1, 31), 0, 1, 0, false},
      // The last day of a month stays the last day.
      {At(2024, 2, 29), At(2023, 2, 28), 1, 0, 0, true},
      {At(2027, 3, 31), At(2027, 2, 28), 0, 1, 0, true},
      {At(2027, 3, 28), At(2027, 2, 28), 0, 1, 0, false},
      {At(2027, 1, 31), At(2027, 2, 28), 0, -1, 0, true},
      {At(2026, 3, 5), At(2027, 3, 5), -1, 0, 0, true},
      {At(2027, 3, 1), At(2027, 2, 28), 0, 0, 1, true},
      {At(2027, 2, 28), At(2027, 3, 1), 0, 0, -1, true},
      {At(2026, 12, 31), At(2027, 1, 1), 0, 0, -1, true},
      // Years, then months, then days: 31 Jan 2027, 31 Jan 2028, 29 Feb 2028, 1 Mar 2028.
      {At(2028, 3, 1), At(2027, 1, 31), 1, 1, 1, true},
      {At(2028, 3, 2), At(2027, 1, 31), 0, 13, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mine.IsSameDay(c.other, c.years, c.months, c.days), c.same)
        << Text(c.mine) << " vs " << Text(c.other) << " +" << c.years << "y " << c.months << "m " << c.days << "d";
  }
}

// A default Time on either side, an impossible date, or a shift that leaves the calendar's range
// or overflows answers false, even with equal times.
TEST(TimeSameDay, NoDayIsNeverTheSameDay) {
  const struct {
    Time mine;
    Time other;
    int32_t years, months, days;
  } cases[] = {
      {Time(), Time(), 0, 0, 0},
      {At(2027, 3, 5), Time(), 0, 0, 0},
      {Time(), At(2027, 3, 5), 0, 0, 0},
      // Dates the platform never makes, and shifts off the calendar's ends.
      {At(2027, 2, 30), At(2027, 2, 30), 0, 0, 0},
      {At(9999, 12, 31), At(9999, 12, 31), 0, 1, -31},
      {At(1400, 1, 1), At(1400, 1, 1), -1, 12, 0},
      {At(2027, 3, 5), At(2027, 3, 5), INT_MAX, 0, 0},
      {At(2027, 3, 5), At(2027, 3, 5), INT_MIN, 0, 0},
      {At(2027, 3, 5), At(2027, 3, 5), 0, INT_MIN, 0},
      {At(2027, 3, 5), At(2027, 3, 5), 0, 0, INT_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.mine.IsSameDay(c.other, c.years, c.months, c.days)) << Text(c.mine) << " vs " << Text(c.other);
  }
}

using TimeLabels = velora_test::PhoneClock;

// The last week is today and the six days before it, so 22 March 00:00 is in and 21 March 23:59
// out. Tomorrow, a year ago and a default Time match no label.
TEST_F(TimeLabels, TodayYesterdayAndTheLastWeek) {
  // 10:00 local on Sunday 28 March 2027, the morning after the spring change.
  SetUtcNow(At(2027, 3, 28, 8, 0));
  const struct {
    Time time;
    bool today, yesterday, lastWeek;
  } cases[] = {
      {At(2027, 3, 28, 0, 0), true, false, true},
      {At(2027, 3, 28, 23, 59), true, false, true},
      {At(2027, 3, 27, 23, 59), false, true, true},
      {At(2027, 3, 27, 0, 0), false, true, true},
      {At(2027, 3, 22, 0, 0), false, false, true},
      {At(2027, 3, 21, 23, 59), false, false, false},
      {At(2027, 3, 29, 0, 0), false, false, false},
      {At(2026, 3, 28, 10, 0), false, false, false},
      {Time(), false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.time.IsToday(), c.today) << Text(c.time);
    EXPECT_EQ(c.time.IsYesterday(), c.yesterday) << Text(c.time);
    EXPECT_EQ(c.time.IsWithinLastWeek(), c.lastWeek) << Text(c.time);
  }
}

TEST_F(TimeLabels, TheDayIsTheLocalDay) {
  // 23:30 UTC on 27 March is already 28 March here.
  SetUtcNow(At(2027, 3, 27, 23, 30));
  EXPECT_TRUE(At(2027, 3, 28, 0, 15).IsToday());
  EXPECT_TRUE(At(2027, 3, 27, 23, 45).IsYesterday());
  EXPECT_FALSE(At(2027, 3, 27, 23, 45).IsToday());
  // The month and year turn over with the local day.
  SetUtcNow(At(2027, 12, 31, 23, 30));
  EXPECT_TRUE(At(2028, 1, 1, 0, 10).IsToday());
  EXPECT_TRUE(At(2027, 12, 31, 8, 0).IsYesterday());
  // Local today is 1 January 2028, so 26 December is the sixth day back and still in; 25 December
  // is the seventh and out.
  EXPECT_TRUE(At(2027, 12, 26, 8, 0).IsWithinLastWeek());
  EXPECT_FALSE(At(2027, 12, 25, 8, 0).IsWithinLastWeek());
}

// The window runs from now up to, but not including, the same clock time two days later.
// 12:59:59.999 on 7 March is in, while 13:00 that day and any moment before now are out.
TEST_F(TimeLabels, WithinTwentyFourHoursMeansTheNextTwoWholeDays) {
  // 13:00 local on 5 March 2027.
  SetUtcNow(At(2027, 3, 5, 12, 0));
  const struct {
    Time time;
    bool within;
  } cases[] = {
      {At(2027, 3, 5, 13, 0), true},
      {At(2027, 3, 6, 19, 0), true},
      {At(2027, 3, 7, 12, 59, 59, 999), true},
      {At(2027, 3, 7, 13, 0), false},
      {At(2027, 3, 5, 12, 59), false},
      {At(2027, 3, 5, 12, 59, 59, 999), false},
      {Time(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.time.IsWithinTwentyFourHours(), c.within) << Text(c.time);
}

}  // namespace
