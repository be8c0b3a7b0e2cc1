/*
 * Exercises GetDateFormatW and GetTimeFormatW for the user default locale: picture letters,
 * quoting, the locale's own pictures, flags that drop elements, refused input and buffer sizing.
 * Each call goes through Date or Time, which clear the last error, format into a buffer preset to
 * kUntouched and pass the count to Answer. A refusal therefore reads as "<error N>", and a failed
 * call is also checked to have written nothing. The last test takes the time from a fake clock
 * through the configured time zone.
 */
#include "platform/ce/time/date_time_format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_zone.h"

namespace {

constexpr char16_t kUntouched[] = u"untouched";

// The text, or the error of a failed call, which must leave the buffer as it was.
std::u16string Answer(int written, const char16_t* buffer) {
  if (written != 0) return buffer;
  EXPECT_EQ(std::u16string(buffer), kUntouched);
  return ce::Utf8ToUtf16("<error " + std::to_string(GetLastError()) + ">");
}

std::u16string Date(const SYSTEMTIME* date, const char16_t* picture, DWORD flags = 0,
                    LCID locale = LOCALE_USER_DEFAULT) {
  char16_t buffer[128] = u"untouched";
  // Cleared first so that a refusal reports this call's error and not one left by an earlier call.
  SetLastError(0);
  return Answer(GetDateFormatW(locale, flags, date, picture, buffer, 128), buffer);
}

std::u16string Time(const SYSTEMTIME* time, const char16_t* picture, DWORD flags = 0,
                    LCID locale = LOCALE_USER_DEFAULT) {
  char16_t buffer[128] = u"untouched";
  SetLastError(0);
  return Answer(GetTimeFormatW(locale, flags, time, picture, buffer, 128), buffer);
}

std::u16string DateOf(SYSTEMTIME date, const char16_t* picture) { return Date(&date, picture); }
std::u16string TimeOf(SYSTEMTIME time, const char16_t* picture) { return Time(&time, picture); }

TEST(DateFormat, Pictures) {
  // Friday 5 March 2027; the day of the week given here is wrong on purpose.
  const SYSTEMTIME friday{2027, 3, 3, 5, 13, 5, 9, 0};
  const SYSTEMTIME old{2005, 11, 0, 20, 0, 0, 0, 0};
  // Five or more d read as four, and names come from the date, not from wDayOfWeek. A single y is
  // the year within the century without padding (2005 gives 5), yy pads it, and three or more give
  // the full year. Quoted text is copied as is; '' inside quotes is an apostrophe, '' outside
  // gives nothing, and an unclosed quote runs to the end.
  const struct {
    const SYSTEMTIME* date;
    const char16_t* picture;
    const char16_t* text;
  } cases[] = {
      {&friday, u"d", u"5"},
      {&friday, u"dd", u"05"},
      {&friday, u"ddd", u"Fri"},
      {&friday, u"dddd", u"Friday"},
      {&friday, u"ddddd", u"Friday"},
      {&friday, u"M", u"3"},
      {&friday, u"MM", u"03"},
      {&friday, u"MMM", u"Mar"},
      {&friday, u"MMMM", u"March"},
      {&friday, u"y", u"27"},
      {&old, u"y", u"5"},
      {&old, u"yy", u"05"},
      {&old, u"yyy", u"2005"},
      {&old, u"yyyy", u"2005"},
      {&old, u"dddd d MMM", u"Sunday 20 Nov"},
      {&friday, u"dddd, MMMM dd, yyyy", u"Friday, March 05, 2027"},
      {&friday, u"gg yyyy", u"A.D. 2027"},
      {&friday, u"'Today is' dddd", u"Today is Friday"},
      {&friday, u"'It''s' d", u"It's 5"},
      {&friday, u"d''M", u"53"},
      {&friday, u"d 'MMM", u"5 MMM"},
      // Time letters mean nothing in a date picture.
      {&friday, u"d hh:mm tt", u"5 hh:mm tt"},
      {&friday, u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Date(c.date, c.picture), c.text) << ce::Utf16ToUtf8(c.picture);
}

TEST(TimeFormat, PicturesAndLeftOutElements) {
  // Hour 0 in twelve-hour form prints as 12 AM; the date fields are 0 because a time picture does
  // not read them.
  const SYSTEMTIME justAfterMidnight{0, 0, 0, 0, 0, 30, 5, 0};
  const SYSTEMTIME noon{0, 0, 0, 0, 12, 30, 0, 0};
  const SYSTEMTIME afternoon{2027, 3, 0, 5, 13, 5, 9, 0};
  const SYSTEMTIME morning{2027, 3, 0, 5, 9, 7, 3, 999};
  // A single t gives the marker's first letter, and three or more h or m act as two.
  // TIME_NOSECONDS drops ss with the separator before it, TIME_NOTIMEMARKER drops tt with its
  // neighbouring space, and TIME_NOMINUTESORSECONDS leaves only the hour and the marker.
  const struct {
    const SYSTEMTIME* time;
    const char16_t* picture;
    DWORD flags;
    const char16_t* text;
  } cases[] = {
      {&justAfterMidnight, u"h:mm:ss tt", 0, u"12:30:05 AM"},
      {&justAfterMidnight, u"hh:mm tt", 0, u"12:30 AM"},
      {&justAfterMidnight, u"HH:mm:ss", 0, u"00:30:05"},
      {&justAfterMidnight, u"H:m:s", 0, u"0:30:5"},
      {&noon, u"h:mm t", 0, u"12:30 P"},
      {&noon, u"hhh:mmm", 0, u"12:30"},
      {&afternoon, u"h:mm:ss tt", 0, u"1:05:09 PM"},
      {&afternoon, u"h:mm:ss tt", TIME_NOSECONDS, u"1:05 PM"},
      {&afternoon, u"h:mm:ss tt", TIME_NOSECONDS | TIME_NOTIMEMARKER, u"1:05"},
      {&afternoon, u"h:mm:ss tt", TIME_NOMINUTESORSECONDS, u"1 PM"},
      {&afternoon, u"tt h:mm", TIME_NOTIMEMARKER, u"1:05"},
      {&afternoon, u"HH:mm", TIME_NOSECONDS | TIME_NOTIMEMARKER, u"13:05"},
      {&afternoon, u"HH'h'mm", 0, u"13h05"},
      {&afternoon, u"'at' HH:mm", 0, u"at 13:05"},
      // Date letters mean nothing in a time picture.
      {&afternoon, u"d/M HH", 0, u"d/M 13"},
      {&morning, u"hh:mm:ss", 0, u"09:07:03"},
      {&morning, u"h:mm:ss tt", 0, u"9:07:03 AM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Time(c.time, c.picture, c.flags), c.text) << ce::Utf16ToUtf8(c.picture) << " flags " << c.flags;
  }
}

// With a null picture the locale's own picture is used: the short date by default, or the long
// date or year-month form when asked; the time is h:mm:ss tt, which TIME_NOSECONDS cuts to h:mm
// tt.
TEST(DateTimeFormat, TheLocalesPicturesWhenNoneIsGiven) {
  const SYSTEMTIME friday{2027, 3, 5, 5, 13, 5, 9, 0};
  EXPECT_EQ(Date(&friday, nullptr), u"3/5/27");
  EXPECT_EQ(Date(&friday, nullptr, DATE_SHORTDATE), u"3/5/27");
  EXPECT_EQ(Date(&friday, nullptr, DATE_LONGDATE), u"Friday, March 05, 2027");
  EXPECT_EQ(Date(&friday, nullptr, DATE_YEARMONTH), u"March, 2027");
  EXPECT_EQ(Time(&friday, nullptr), u"1:05:09 PM");
  EXPECT_EQ(Time(&friday, nullptr, TIME_NOSECONDS), u"1:05 PM");
}

TEST(DateTimeFormat, RefusedCalls) {
  const SYSTEMTIME good{2027, 3, 5, 5, 13, 5, 9, 0};
  // Each form checks only its own half of the record.
  const SYSTEMTIME badTime{2027, 3, 5, 5, 24, 0, 0, 0};
  const SYSTEMTIME noDate{0, 0, 0, 0, 13, 5, 9, 0};
  // A date must be a real calendar day from 1601 on; a time needs an hour below 24, a minute and
  // second below 60, and milliseconds below 1000. A picture given with DATE_LONGDATE, two date
  // kinds, an unknown time flag and any locale but the user default are also refused, the flag
  // cases with their own error code.
  const struct {
    const char* what;
    std::u16string text;
    const char16_t* expected;
  } cases[] = {
      {"29 February 2027", DateOf(SYSTEMTIME{2027, 2, 0, 29, 0, 0, 0, 0}, u"d"), u"<error 87>"},
      {"month 0", Date(&noDate, u"d"), u"<error 87>"},
      {"1600", DateOf(SYSTEMTIME{1600, 1, 0, 1, 0, 0, 0, 0}, u"d"), u"<error 87>"},
      {"date ignores the time", Date(&badTime, u"d MMM"), u"5 Mar"},
      {"time ignores the date", Time(&noDate, u"HH:mm"), u"13:05"},
      {"hour 24", Time(&badTime, u"HH"), u"<error 87>"},
      {"minute 60", TimeOf(SYSTEMTIME{0, 0, 0, 0, 1, 60, 0, 0}, u"HH"), u"<error 87>"},
      {"second 60", TimeOf(SYSTEMTIME{0, 0, 0, 0, 1, 0, 60, 0}, u"HH"), u"<error 87>"},
      {"millisecond 1000", TimeOf(SYSTEMTIME{0, 0, 0, 0, 1, 0, 0, 1000}, u"HH"), u"<error 87>"},
      {"picture and long date", Date(&good, u"d", DATE_LONGDATE), u"<error 1004>"},
      {"two date kinds", Date(&good, nullptr, DATE_LONGDATE | DATE_YEARMONTH), u"<error 1004>"},
      {"unknown time flag", Time(&good, nullptr, 8), u"<error 1004>"},
      {"other locale, date", Date(&good, u"d", 0, 0x407), u"<error 87>"},
      {"other locale, time", Time(&good, u"HH", 0, 0x407), u"<error 87>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

// "d MMM" gives "5 Mar", five characters plus the terminator: a size of 0 asks for 6, a size of 5
// fails with ERROR_INSUFFICIENT_BUFFER and leaves the buffer alone, and a size of 6 fits.
TEST(DateTimeFormat, BufferSizes) {
  const SYSTEMTIME friday{2027, 3, 5, 5, 13, 5, 9, 0};
  SetLastError(0);
  char16_t buffer[16] = u"untouched";
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &friday, u"d MMM", buffer, 0), 6);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &friday, u"d MMM", buffer, 5), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(buffer), kUntouched);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &friday, u"d MMM", buffer, 6), 6);
  EXPECT_EQ(std::u16string(buffer), u"5 Mar");
}

TEST(DateTimeFormat, WithoutADateOrTimeTheLocalClockIsRead) {
  const TIME_ZONE_INFORMATION zone = ce::DefaultTimeZone();
  ASSERT_TRUE(SetTimeZoneInformation(&zone));
  const SYSTEMTIME utc{2027, 3, 0, 27, 23, 30, 0, 0};
  FILETIME now = 0;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &now));
  // The default zone makes the local offset known; tick count 0, with system time starting at
  // 23:30 UTC on 27 March 2027.
  ce::FakeClock clock(0, now);
  // 23:30 UTC is already the next day here.
  EXPECT_EQ(Date(nullptr, u"dddd d MMMM"), u"Sunday 28 March");
  EXPECT_EQ(Time(nullptr, u"HH:mm"), u"00:30");
  // 2 * 36000000000 ticks is two hours, so the clock reads 01:30 UTC on the 28th, past the spring
  // change, and local time is now two hours ahead at 03:30.
  clock.SetSystemTime(now + 2 * 36000000000ull);
  EXPECT_EQ(Time(nullptr, u"HH:mm"), u"03:30");
}

}  // namespace
