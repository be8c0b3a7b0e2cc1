/*
 * Checks how Time turns a stored instant into the phone's time and date text, under the PhoneClock
 * fixture that fixes the zone at UTC+1 with summer time and starts each test on the twelve-hour
 * clock. Each table case picks a clock format through the locale, formats a Time built by At, and
 * compares the UTF-8 form of the result, printing the instant with Text on failure. The locale is
 * read at format time, so a case must switch the clock before it formats. TearDown puts the
 * twelve-hour clock back for the next test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ce/text.h"
#include "services/common/time/time.h"
#include "tests/services/common/time/time_fixture.h"
#include "tests/support/foundation/utf8.h"

namespace {

using Velora::Services::DateFormatOptions;
using Velora::Services::Time;
using Velora::Services::TimeFormatOptions;
using velora_test::At;
using velora_test::Text;

using velora::testing::Utf8;

using TimeStrings = velora_test::PhoneClock;

// Option 1 drops the AM/PM marker, while 0, 7 and -1 all give the default text, and the seconds
// never show. On the twelve-hour clock hour 0 reads as 12, so 00:30 is "12:30 AM". An hour of 24
// gives empty text.
TEST_F(TimeStrings, TimeOptions) {
  const struct {
    bool twentyFourHours;
    Time time;
    int32_t options;
    const char* text;
  } cases[] = {
      {false, At(2027, 3, 5, 13, 5, 9), 0, "1:05 PM"},
      {false, At(2027, 3, 5, 13, 5, 9), 1, "1:05"},
      {false, At(2027, 3, 5, 13, 5, 9), 7, "1:05 PM"},
      {false, At(2027, 3, 5, 13, 5, 9), -1, "1:05 PM"},
      {false, At(2027, 3, 5, 0, 30), 0, "12:30 AM"},
      {true, At(2027, 3, 5, 13, 5, 9), 0, "13:05"},
      {true, At(2027, 3, 5, 0, 30), 1, "00:30"},
      // The time of day alone decides: an all-zero Time is midnight.
      {false, Time(), 0, "12:00 AM"},
      {false, At(2027, 3, 5, 24), 0, ""},
  };
  for (const auto& c : cases) {
    // Every case sets the clock format itself, so no case depends on the one before it.
    c.twentyFourHours ? UseTwentyFourHourClock() : UseTwelveHourClock();
    EXPECT_EQ(Utf8(c.time.GetTimeString(static_cast<TimeFormatOptions>(c.options))), c.text)
        << Text(c.time) << " options " << c.options;
  }
}

// Options 2, 3 and 4 give the long date, the weekday alone, and the month with the year; 0, 1, 7
// and -1 give the short date. The long form pads the day to two digits ("March 05"). 29 February
// exists in 2028 but not in 2027, so the 2027 date gives empty text even for the weekday option.
TEST_F(TimeStrings, DateOptions) {
  const Time friday = At(2027, 3, 5, 13, 5, 9);
  const struct {
    Time time;
    int32_t options;
    const char* text;
  } cases[] = {
      {friday, 0, "3/5/27"},
      {friday, 1, "3/5/27"},
      {friday, 2, "Friday, March 05, 2027"},
      {friday, 3, "Friday"},
      {friday, 4, "March, 2027"},
      {friday, 7, "3/5/27"},
      {friday, -1, "3/5/27"},
      {At(2028, 2, 29), 2, "Tuesday, February 29, 2028"},
      // The date alone decides: no date, no text.
      {Time(), 0, ""},
      {At(2027, 2, 29), 3, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(c.time.GetDateString(static_cast<DateFormatOptions>(c.options))), c.text)
        << Text(c.time) << " options " << c.options;
  }
}

// One instant, 02:30:15 on 31 October 2027, is run through explicit pictures. Quoted text in a
// picture is copied as it stands, a doubled quote gives one quote, and an empty picture gives
// empty text.
TEST_F(TimeStrings, Pictures) {
  const Time time = At(2027, 10, 31, 2, 30, 15);
  const std::u16string fits(127, u'x');
  const std::u16string tooLong(128, u'x');
  const struct {
    bool date;
    const char16_t* picture;
    std::string text;
  } cases[] = {
      {false, u"HH:mm:ss", "02:30:15"},
      {false, u"h:mm:ss tt", "2:30:15 AM"},
      {false, u"h 'o''clock'", "2 o'clock"},
      {true, u"dddd, MMMM dd, yyyy", "Sunday, October 31, 2027"},
      {true, u"ddd d MMM yy", "Sun 31 Oct 27"},
      {true, u"", ""},
      // The platform writes into 128 characters with the terminator.
      {true, fits.c_str(), std::string(127, 'x')},
      {true, tooLong.c_str(), ""},
      {false, fits.c_str(), std::string(127, 'x')},
      {false, tooLong.c_str(), ""},
  };
  for (const auto& c : cases) {
    const Velora::string picture(c.picture);
    EXPECT_EQ(Utf8(c.date ? time.GetDateString(picture) : time.GetTimeString(picture)), c.text)
        << ce::Utf16ToUtf8(c.picture);
  }
}

// GetNow reads the fake clock and applies the zone. At 00:59 UTC on 28 March local time is 01:59
// (UTC+1); one minute later it is 03:00 because summer time begins. On 31 October both 00:30 and
// 01:30 UTC read 02:30 locally. 23:30 UTC on 31 December is already 00:30 of the next day and year
// locally.
TEST_F(TimeStrings, NowAcrossTheChanges) {
  const struct {
    Time utcNow;
    const char* time;
    const char* date;
  } cases[] = {
      {At(2027, 3, 28, 0, 59), "1:59 AM", "Sunday, March 28, 2027"},
      {At(2027, 3, 28, 1, 0), "3:00 AM", "Sunday, March 28, 2027"},
      {At(2027, 10, 31, 0, 30), "2:30 AM", "Sunday, October 31, 2027"},
      {At(2027, 10, 31, 1, 30), "2:30 AM", "Sunday, October 31, 2027"},
      {At(2027, 12, 31, 23, 30), "12:30 AM", "Saturday, January 01, 2028"},
  };
  for (const auto& c : cases) {
    SetUtcNow(c.utcNow);
    const Time now = Time::GetNow();
    EXPECT_EQ(Utf8(now.GetTimeString(TimeFormatOptions::Default)), c.time) << Text(c.utcNow);
    EXPECT_EQ(Utf8(now.GetDateString(DateFormatOptions::UseLongDate)), c.date) << Text(c.utcNow);
  }
}

// GetHour follows the clock format: on the twelve-hour clock 0 becomes 12 and 13 becomes 1, with
// noon counted as PM. On the twenty-four-hour clock the hour is unchanged and neither marker is
// set.
TEST_F(TimeStrings, HourAndMarkerFollowTheClock) {
  const struct {
    bool twentyFourHours;
    Time time;
    uint16_t hour;
    bool am;
    bool pm;
  } cases[] = {
      {false, At(2027, 3, 5, 0, 30), 12, true, false},
      {false, At(2027, 3, 5, 11, 59), 11, true, false},
      {false, At(2027, 3, 5, 12, 30), 12, false, true},
      {false, At(2027, 3, 5, 13, 5), 1, false, true},
      {false, At(2027, 3, 5, 23, 0), 11, false, true},
      {false, At(2027, 3, 5, 1, 0), 1, true, false},
      {true, At(2027, 3, 5, 0, 30), 0, false, false},
      {true, At(2027, 3, 5, 13, 5), 13, false, false},
  };
  for (const auto& c : cases) {
    c.twentyFourHours ? UseTwentyFourHourClock() : UseTwelveHourClock();
    EXPECT_EQ(c.time.GetIsTwentyFourHour(), c.twentyFourHours);
    EXPECT_EQ(c.time.GetHour(), c.hour) << Text(c.time);
    EXPECT_EQ(c.time.GetIsAM(), c.am) << Text(c.time);
    EXPECT_EQ(c.time.GetIsPM(), c.pm) << Text(c.time);
  }
}

// The same Time gives 1 and then 13 after the format switches, so the format is not kept in the
// value; in twenty-four-hour mode GetIsPM is false even at 13:05.
TEST_F(TimeStrings, TheClockIsAskedOnEveryCall) {
  const Time time = At(2027, 3, 5, 13, 5);
  EXPECT_EQ(time.GetHour(), 1);
  UseTwentyFourHourClock();
  EXPECT_EQ(time.GetHour(), 13);
  EXPECT_FALSE(time.GetIsPM());
}

// A plain TEST without the fixture: the year, month, day and minute come back as stored, with no
// zone or clock format involved.
TEST(TimeFields, AreTheRecordsFields) {
  const Time time = At(2027, 10, 31, 2, 45, 15);
  EXPECT_EQ(time.GetYear(), 2027);
  EXPECT_EQ(time.GetMonth(), 10);
  EXPECT_EQ(time.GetDay(), 31);
  EXPECT_EQ(time.GetMinute(), 45);
}

}  // namespace
