/*
 * Checks the calendar conversions between SYSTEMTIME and FILETIME, which here is a plain integer
 * of 100 ns ticks. It also checks the fake clock behind GetTickCount, GetSystemTime and Sleep.
 * While a ce::FakeClock is in scope it replaces real time: its Advance moves the tick count and
 * the system time together, and listeners registered with ce::OnFakeClockAdvanced hear each move,
 * including those made by Sleep.
 */
#include "platform/ce/time/clock.h"

#include <gtest/gtest.h>

namespace {

// One row of the round-trip table; fileTime is compared only for the 1601 and 1970 rows, and the
// other valid rows are checked by converting back.
struct DateCase {
  SYSTEMTIME time;
  bool valid;
  FILETIME fileTime;  // checked when valid
};

TEST(Clock, CalendarTimesConvertBothWaysAndInvalidDatesAreRefused) {
  // Fields: year, month, day of week (ignored on the way in), day, hour, minute, second, millisecond.
  const DateCase cases[] = {
      {{1601, 1, 0, 1, 0, 0, 0, 0}, true, 0},
      {{1970, 1, 0, 1, 0, 0, 0, 0}, true, 116444736000000000ull},
      {{2000, 2, 0, 29, 23, 59, 59, 999}, true, 0},
      {{2026, 12, 0, 14, 5, 9, 23, 0}, true, 0},
      {{1900, 2, 0, 29, 0, 0, 0, 0}, false, 0},
      {{2023, 4, 0, 31, 0, 0, 0, 0}, false, 0},
      {{2023, 13, 0, 1, 0, 0, 0, 0}, false, 0},
      {{2023, 0, 0, 1, 0, 0, 0, 0}, false, 0},
      {{2023, 1, 0, 1, 24, 0, 0, 0}, false, 0},
      {{2023, 1, 0, 1, 0, 0, 60, 0}, false, 0},
      {{1600, 12, 0, 31, 0, 0, 0, 0}, false, 0},
  };
  for (const auto& c : cases) {
    FILETIME fileTime = 0;
    const BOOL converted = SystemTimeToFileTime(&c.time, &fileTime);
    EXPECT_EQ(converted, c.valid ? TRUE : FALSE) << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay;
    if (!c.valid) continue;
    // 1601-01-01 is tick 0 and 1970-01-01 is the Unix epoch in FILETIME ticks; no other row
    // carries an expected value.
    if (c.time.wYear == 1601 || c.time.wYear == 1970) {
      EXPECT_EQ(fileTime, c.fileTime);
    }
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wHour, c.time.wHour);
    EXPECT_EQ(back.wMinute, c.time.wMinute);
    EXPECT_EQ(back.wSecond, c.time.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
  }
}

// wDayOfWeek is 0 in every input and is computed afresh by FileTimeToSystemTime, so 1 January 1970
// comes back as 4, a Thursday.
TEST(Clock, DayOfTheWeekComesFromTheDate) {
  const struct {
    SYSTEMTIME time;
    uint16_t dayOfWeek;  // 0 Sunday
  } cases[] = {{{1601, 1, 0, 1, 0, 0, 0, 0}, 1},
               {{1970, 1, 0, 1, 0, 0, 0, 0}, 4},
               {{2000, 2, 0, 29, 0, 0, 0, 0}, 2},
               {{2026, 12, 0, 14, 0, 0, 0, 0}, 1}};
  for (const auto& c : cases) {
    FILETIME fileTime;
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &fileTime));
    SYSTEMTIME back{};
    FileTimeToSystemTime(&fileTime, &back);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.time.wYear;
  }
}

// 0xFFFFFFF0 plus 0x20 is 0x1_0000_0010, so the 32-bit tick count wraps to 0x10, while the system
// time, started at the epoch, moves the same 32 ms.
TEST(Clock, FakeClockDrivesTicksAndSystemTimeAndWrapsAt32Bits) {
  ce::FakeClock clock(0xFFFFFFF0u, 116444736000000000ull);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  clock.Advance(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  EXPECT_EQ(now.wYear, 1970);
  EXPECT_EQ(now.wMilliseconds, 32);
}

// A wait under a fake clock is the clock's own move, heard by its listeners
// as any other; without one it takes real time.
TEST(Clock, SleepUnderAFakeClockMovesItAndTellsItsListeners) {
  ce::FakeClock clock(100);
  // Statics let the captureless lambda reach these flags; listening is cleared once the two sleeps
  // are done, so only those sleeps are counted.
  static int heard = 0;
  static bool listening = true;
  heard = 0;
  ce::OnFakeClockAdvanced([] {
    if (listening) ++heard;
  });
  Sleep(300);
  Sleep(300);
  listening = false;
  // 100 plus two sleeps of 300 ms is 700, and each sleep is one move.
  EXPECT_EQ(GetTickCount(), 700u);
  EXPECT_EQ(heard, 2);
}

}  // namespace
