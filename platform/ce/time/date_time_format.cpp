/*
 * Implements GetDateFormatW and GetTimeFormatW by checking arguments in a fixed order: first the
 * locale, size and buffer, then the flags, then the date or time. At the first failure the call
 * sets the last error and answers 0. A call that passes uses the caller's picture or the locale's,
 * expands it with date_time_picture, and hands the text to WriteLocaleText. A null date or time is
 * filled in from the current local time.
 */
#include "platform/ce/time/date_time_format.h"

#include <optional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/date_time_picture.h"
#include "platform/ce/time/time_zone.h"

namespace ce {
namespace {

// Both calls answer 0 on failure, so each check can end with return Fail(...).
int Fail(LONG error) {
  SetLastError(static_cast<DWORD>(error));
  return 0;
}

// The date alone, with its day of the week worked out, when it is a real date.
std::optional<SYSTEMTIME> CheckedDate(const SYSTEMTIME& given) {
  // Only the year, month and day are copied; the third field is the day of the week. The round
  // trip through FILETIME rejects an impossible date such as 31 April and fills in the day of the
  // week that day names need.
  SYSTEMTIME date{given.wYear, given.wMonth, 0, given.wDay, 0, 0, 0, 0};
  FILETIME day = 0;
  if (!SystemTimeToFileTime(&date, &day) || !FileTimeToSystemTime(&day, &date)) return std::nullopt;
  return date;
}

bool IsTimeOfDay(const SYSTEMTIME& time) {
  return time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59 && time.wMilliseconds <= 999;
}

std::optional<LCTYPE> DatePictureFor(DWORD flags) {
  switch (flags) {
    case 0:
    // Only a single flag value is accepted. DATE_SHORTDATE | DATE_LONGDATE, which is 3, falls to
    // default and fails as invalid flags.
    case DATE_SHORTDATE: return LOCALE_SSHORTDATE;
    case DATE_LONGDATE: return LOCALE_SLONGDATE;
    case DATE_YEARMONTH: return LOCALE_SYEARMONTH;
    default: return std::nullopt;
  }
}

// A locale counts as known when it has a short date picture.
bool IsKnownLocale(LCID locale) { return LocaleValue(locale, LOCALE_SSHORTDATE).has_value(); }

SYSTEMTIME Now() {
  SYSTEMTIME now{};
  // This is local time, not the UTC of SystemTimeNow.
  GetLocalTime(&now);
  return now;
}

}  // namespace
}  // namespace ce

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer, int size) {
  if (!ce::IsKnownLocale(locale) || size < 0 || (size > 0 && buffer == nullptr)) {
    return ce::Fail(ERROR_INVALID_PARAMETER);
  }
  const auto localePicture = ce::DatePictureFor(flags);
  // Flags are checked before the picture, so an unknown flag fails even when a picture is given.
  // Flags 0 with a picture is the only accepted form that uses a caller's picture.
  if (!localePicture || (picture != nullptr && flags != 0)) return ce::Fail(ERROR_INVALID_FLAGS);
  const auto checked = ce::CheckedDate(date != nullptr ? *date : ce::Now());
  if (!checked) return ce::Fail(ERROR_INVALID_PARAMETER);
  const std::u16string text = picture != nullptr ? std::u16string(picture) : *ce::LocaleValue(locale, *localePicture);
  return ce::WriteLocaleText(ce::ExpandDatePicture(*checked, text), buffer, size);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR buffer, int size) {
  if (!ce::IsKnownLocale(locale) || size < 0 || (size > 0 && buffer == nullptr)) {
    return ce::Fail(ERROR_INVALID_PARAMETER);
  }
  if ((flags & ~(TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER)) != 0) {
    return ce::Fail(ERROR_INVALID_FLAGS);
  }
  const SYSTEMTIME when = time != nullptr ? *time : ce::Now();
  // Only the time fields are checked, so the date in a null time's Now() is ignored too.
  if (!ce::IsTimeOfDay(when)) return ce::Fail(ERROR_INVALID_PARAMETER);
  const std::u16string text =
      picture != nullptr ? std::u16string(picture) : *ce::LocaleValue(locale, LOCALE_STIMEFORMAT);
  // TIME_NOMINUTESORSECONDS sets only minutes; ExpandTimePicture drops the seconds along with
  // them.
  const ce::TimeElementsLeftOut leftOut{.seconds = (flags & TIME_NOSECONDS) != 0,
                                        .minutes = (flags & TIME_NOMINUTESORSECONDS) != 0,
                                        .marker = (flags & TIME_NOTIMEMARKER) != 0};
  return ce::WriteLocaleText(ce::ExpandTimePicture(when, text, leftOut), buffer, size);
}
