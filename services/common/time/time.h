// Velora::Services::Time: the date-and-time value that services and scripts
// exchange. It is the platform's SYSTEMTIME and nothing more, so it can be
// filled by platform calls and copied as the 16-byte record. The all-zero
// value stands for "no time"; conversions keep it.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"

namespace Velora::Services {

enum class TimeFormatOptions : int32_t {
  Default = 0,
  ExcludeTimeMarker = 1,
};

// Values outside the list behave as Default.
enum class DateFormatOptions : int32_t {
  Default = 0,
  UseShortDate = 1,
  UseLongDate = 2,
  UseDayOfWeek = 3,
  UseYearMonth = 4,
};

class Time : public SYSTEMTIME {
 public:
  Time();
  explicit Time(const SYSTEMTIME& time);
  // No zone conversion; a FILETIME of 0 gives the all-zero Time.
  explicit Time(const FILETIME& fileTime);
  static Time FromFileTime(FILETIME fileTime);

  // The current local time.
  static Time GetNow();

  // Any of year, month, day, hour or minute set.
  bool IsValid() const;

  // Read as local time (ToUTC) or UTC (ToLocal), with the zone's bias in effect now.
  Time ToUTC() const;
  Time ToLocal() const;

  // Whole minutes from first to second, truncated toward zero; an invalid Time
  // counts as FILETIME 0. The 32-bit form is what scripts get.
  static int32_t GetMinutesBetweenTheseTwoTimes(const Time& first, const Time& second);
  static int64_t GetMinutesBetween(const Time& earlier, const Time& later);

  // The platform's locale formatting; empty when the platform call fails.
  Velora::string GetTimeString(TimeFormatOptions options) const;
  Velora::string GetTimeString(const Velora::string& picture) const;
  Velora::string GetDateString(DateFormatOptions options) const;
  Velora::string GetDateString(const Velora::string& picture) const;

  bool IsToday() const;
  bool IsYesterday() const;
  // Today or one of the six days before it.
  bool IsWithinLastWeek() const;
  // From now up to, not including, 48 hours ahead (whole days of difference 0 or 1).
  bool IsWithinTwentyFourHours() const;
  // Whether this Time's date is `other`'s date moved by whole years, months
  // and days (calendar months; a day past the target month's end, or the last
  // day of a month, lands on the target month's last day).
  bool IsSameDay(const Time& other, int32_t years = 0, int32_t months = 0, int32_t days = 0) const;

  uint16_t GetYear() const;
  uint16_t GetMonth() const;
  uint16_t GetDay() const;
  // The hour as the clock shows it: 1-12 on a twelve-hour clock.
  uint16_t GetHour() const;
  uint16_t GetMinute() const;
  bool GetIsAM() const;
  bool GetIsPM() const;
  // Asked of the system locale on every call: the user may switch clocks at any time.
  bool GetIsTwentyFourHour() const;

  // The FILETIME of the value, no zone conversion; 0 for an invalid Time.
  int64_t GetFileTimeInt64() const;
};

static_assert(sizeof(Time) == sizeof(SYSTEMTIME));

}  // namespace Velora::Services
