// The clock and the locale's pictures as a Time shows them.
#include <array>

#include "platform/ce/locale.h"
#include "platform/ce/time/date_time_format.h"
#include "services/common/time/time.h"

namespace Velora::Services {
namespace {

// The platform calls write into a buffer of this size; longer text fails and
// the result is empty, as on the phone.
constexpr int kBufferSize = 128;

using Buffer = std::array<char16_t, kBufferSize>;

// Formats the time part of `time` for the user's locale, using `picture` when it is not null and
// the locale's own time format otherwise.
Velora::string TimeText(const Time& time, DWORD flags, LPCWSTR picture) {
  Buffer buffer;
  // Set before the call, so the result is an empty string when the call writes nothing.
  buffer[0] = u'\0';
  GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time, picture, buffer.data(), kBufferSize);
  return Velora::string(buffer.data());
}

Velora::string DateText(const Time& time, DWORD flags, LPCWSTR picture) {
  Buffer buffer;
  buffer[0] = u'\0';
  GetDateFormatW(LOCALE_USER_DEFAULT, flags, &time, picture, buffer.data(), kBufferSize);
  return Velora::string(buffer.data());
}

}  // namespace

// Gives hours and minutes only. ExcludeTimeMarker also drops the AM/PM marker; any other option
// keeps it.
Velora::string Time::GetTimeString(TimeFormatOptions options) const {
  const DWORD flags =
      options == TimeFormatOptions::ExcludeTimeMarker ? TIME_NOSECONDS | TIME_NOTIMEMARKER : TIME_NOSECONDS;
  return TimeText(*this, flags, nullptr);
}

Velora::string Time::GetTimeString(const Velora::string& picture) const { return TimeText(*this, 0, picture.c_str()); }

Velora::string Time::GetDateString(DateFormatOptions options) const {
  switch (options) {
    case DateFormatOptions::UseLongDate: return DateText(*this, DATE_LONGDATE, nullptr);
    // The picture "dddd" gives only the day's full name.
    case DateFormatOptions::UseDayOfWeek: return DateText(*this, 0, u"dddd");
    case DateFormatOptions::UseYearMonth: return DateText(*this, DATE_YEARMONTH, nullptr);
    // Any other option, with no flag and no picture, gives the locale's short date.
    default: return DateText(*this, 0, nullptr);
  }
}

Velora::string Time::GetDateString(const Velora::string& picture) const { return DateText(*this, 0, picture.c_str()); }

// LOCALE_ITIME is "0" for a 12-hour clock. When the system locale cannot be read, the clock counts
// as 24-hour.
bool Time::GetIsTwentyFourHour() const {
  std::array<char16_t, 10> value{};
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ITIME, value.data(), static_cast<int>(value.size())) == 0) {
    return true;
  }
  return value[0] != u'0';
}

// On a 12-hour clock, 0 becomes 12 and 13..23 become 1..11. For example, wHour 0 gives 12, 12
// gives 12 and 15 gives 3.
uint16_t Time::GetHour() const {
  if (GetIsTwentyFourHour()) return wHour;
  if (wHour == 0) return 12;
  return wHour > 12 ? static_cast<uint16_t>(wHour - 12) : wHour;
}

// Both this and GetIsPM are false on a 24-hour clock, and each call reads the locale again.
bool Time::GetIsAM() const { return !GetIsTwentyFourHour() && wHour < 12; }

bool Time::GetIsPM() const { return !GetIsTwentyFourHour() && wHour >= 12; }

}  // namespace Velora::Services
