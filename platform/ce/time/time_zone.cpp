/*
 * Holds the phone's single time zone record, built from DefaultTimeZone on first read and replaced
 * whole by SetTimeZoneInformation. Readers copy it under the mutex and compute without the lock.
 * BiasAt picks the standard or daylight bias by finding the UTC instants at which the two
 * recurring rules fire in the local year. The conversion calls apply the bias of the current
 * system time through Shift, which refuses results outside 0 to INT64_MAX ticks.
 */
#include "platform/ce/time/time_zone.h"

#include <optional>
#include <string_view>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"

namespace ce {
namespace {

constexpr int64_t kTicksPerMinute = 60ll * 10'000'000;
constexpr int64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFFll;

// The time zone in force; the default one until SetTimeZoneInformation.
Mutex g_mutex;
std::optional<TIME_ZONE_INFORMATION> g_zone GUARDED_BY(g_mutex);

TIME_ZONE_INFORMATION CurrentZone() {
  MutexLock lock(g_mutex);
  if (!g_zone) g_zone = DefaultTimeZone();
  return *g_zone;
}

// A zone keeps daylight saving only when both change dates carry a month; SetTimeZoneInformation
// accepts only both zero or both valid rules.
bool HasDaylightSaving(const TIME_ZONE_INFORMATION& zone) {
  return zone.StandardDate.wMonth != 0 && zone.DaylightDate.wMonth != 0;
}

bool IsRecurringRule(const SYSTEMTIME& rule) {
  return rule.wYear == 0 && rule.wMonth >= 1 && rule.wMonth <= 12 && rule.wDayOfWeek <= 6 && rule.wDay >= 1 &&
         rule.wDay <= 5 && rule.wHour <= 23 && rule.wMinute <= 59 && rule.wSecond <= 59 && rule.wMilliseconds <= 999;
}

// The local FILETIME at which a recurring rule fires in the given year.
std::optional<int64_t> RuleInYear(const SYSTEMTIME& rule, uint16_t year) {
  SYSTEMTIME first{year, rule.wMonth, 0, 1, 0, 0, 0, 0};
  FILETIME firstDay = 0;
  // Converting the first of the month to a FILETIME and back fills in its weekday, which the day
  // arithmetic below needs.
  if (!SystemTimeToFileTime(&first, &firstDay) || !FileTimeToSystemTime(&firstDay, &first)) return std::nullopt;
  SYSTEMTIME when{year, rule.wMonth, 0, 0, rule.wHour, rule.wMinute, rule.wSecond, rule.wMilliseconds};
  // Week 5 means the last such weekday, which may be the fourth.
  int day = 1 + (rule.wDayOfWeek - first.wDayOfWeek + 7) % 7 + (rule.wDay - 1) * 7;
  FILETIME local = 0;
  // Each refused date is retried a week earlier: October 2024 begins on a Tuesday (2), so its last
  // Sunday (wDay 5) gives 1 + 5 + 28 = 34, and if that is refused 27 is tried.
  for (; day > 0; day -= 7) {
    when.wDay = static_cast<uint16_t>(day);
    if (SystemTimeToFileTime(&when, &local)) return static_cast<int64_t>(local);
  }
  return std::nullopt;
}

// Whether a FILETIME shifted by `minutes` still lies in the range FILETIMEs can hold.
bool Shift(FILETIME from, int64_t minutes, FILETIME* to) {
  if (from > static_cast<FILETIME>(kLargestFileTime)) return false;
  const int64_t start = static_cast<int64_t>(from);
  const int64_t delta = minutes * kTicksPerMinute;
  // A positive shift fails past INT64_MAX, a negative one below tick 0: from 0, -60 minutes needs
  // 36,000,000,000 ticks back and fails.
  if (delta > 0 ? start > kLargestFileTime - delta : start < -delta) return false;
  *to = static_cast<FILETIME>(start + delta);
  return true;
}

bool IsDaylightAt(const TIME_ZONE_INFORMATION& zone, FILETIME utcTime) {
  // The rules are written in local clock time, so the year is the local one.
  FILETIME standardLocal = 0;
  SYSTEMTIME local{};
  // Failing this conversion, or either rule below, counts as standard time.
  if (!Shift(utcTime, -int64_t{zone.Bias}, &standardLocal) || !FileTimeToSystemTime(&standardLocal, &local)) {
    return false;
  }
  const auto utc = static_cast<int64_t>(utcTime);
  const auto start = RuleInYear(zone.DaylightDate, local.wYear);
  const auto end = RuleInYear(zone.StandardDate, local.wYear);
  if (!start || !end) return false;
  // Daylight starts at a standard-time clock reading and ends at a daylight one.
  const int64_t startUtc = *start + int64_t{zone.Bias + zone.StandardBias} * kTicksPerMinute;
  const int64_t endUtc = *end + int64_t{zone.Bias + zone.DaylightBias} * kTicksPerMinute;
  if (startUtc < endUtc) return startUtc <= utc && utc < endUtc;
  // Start after end, as south of the equator: daylight is everything outside the standard span.
  return !(endUtc <= utc && utc < startUtc);
}

// Sets ERROR_INVALID_PARAMETER and yields FALSE, so a caller can refuse in one return.
BOOL Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

TIME_ZONE_INFORMATION DefaultTimeZone() {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = -60;
  std::u16string_view standard = u"W. Europe Standard Time";
  std::u16string_view daylight = u"W. Europe Daylight Time";
  standard.copy(zone.StandardName, standard.size());
  daylight.copy(zone.DaylightName, daylight.size());
  zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
  zone.StandardBias = 0;
  zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
  zone.DaylightBias = -60;
  return zone;
}

// In the default zone this is -60 in winter and -120 in summer, local time being UTC+1 or UTC+2.
LONG BiasAt(FILETIME utc) {
  const TIME_ZONE_INFORMATION zone = CurrentZone();
  if (!HasDaylightSaving(zone)) return zone.Bias;
  return zone.Bias + (IsDaylightAt(zone, utc) ? zone.DaylightBias : zone.StandardBias);
}

}  // namespace ce

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone) {
  if (zone == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  *zone = ce::CurrentZone();
  if (!ce::HasDaylightSaving(*zone)) return TIME_ZONE_ID_UNKNOWN;
  return ce::IsDaylightAt(*zone, ce::SystemTimeNow()) ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* zone) {
  if (zone == nullptr) return ce::Refuse();
  // No place on earth is more than a day from UTC; the bound also keeps the
  // bias arithmetic far from overflow.
  constexpr LONG kDay = 24 * 60;
  for (const LONG bias : {zone->Bias, zone->StandardBias, zone->DaylightBias}) {
    if (bias < -kDay || bias > kDay) return ce::Refuse();
  }
  const bool noSaving = zone->StandardDate.wMonth == 0 && zone->DaylightDate.wMonth == 0;
  // One month zero and the other set fails IsRecurringRule on the zero month, so half a daylight
  // rule is refused.
  if (!noSaving && !(ce::IsRecurringRule(zone->StandardDate) && ce::IsRecurringRule(zone->DaylightDate))) {
    return ce::Refuse();
  }
  ce::MutexLock lock(ce::g_mutex);
  ce::g_zone = *zone;
  return TRUE;
}

void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  const FILETIME now = ce::SystemTimeNow();
  FILETIME local = 0;
  // Local time is UTC minus the bias; if that leaves the FILETIME range, the UTC time is shown
  // unshifted.
  if (!ce::Shift(now, -int64_t{ce::BiasAt(now)}, &local)) local = now;
  FileTimeToSystemTime(&local, time);
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (fileTime == nullptr || localFileTime == nullptr) return ce::Refuse();
  const LONG bias = ce::BiasAt(ce::SystemTimeNow());
  // A result outside the FILETIME range is refused, and *localFileTime is then left unwritten.
  return ce::Shift(*fileTime, -int64_t{bias}, localFileTime) ? TRUE : ce::Refuse();
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime) {
  if (fileTime == nullptr || localFileTime == nullptr) return ce::Refuse();
  const LONG bias = ce::BiasAt(ce::SystemTimeNow());
  return ce::Shift(*localFileTime, int64_t{bias}, fileTime) ? TRUE : ce::Refuse();
}
