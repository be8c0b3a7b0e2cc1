/*
 * Converts between the SYSTEMTIME that Time is and FILETIME tick counts. The all-zero record means
 * no time throughout: any conversion that starts from it, or whose platform call fails, gives the
 * all-zero Time again.
 */
#include "services/common/time/time.h"

#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_zone.h"

namespace Velora::Services {
namespace {

// FILETIME counts 100-nanosecond ticks: 10,000,000 per second times 60.
constexpr int64_t kTicksPerMinute = 600000000;

// A FILETIME as a Time: 0, or one the calendar cannot hold, is no time.
Time FromFileTimeOrZero(FILETIME fileTime) {
  SYSTEMTIME time{};
  if (fileTime == 0 || !FileTimeToSystemTime(&fileTime, &time)) return Time();
  return Time(time);
}

}  // namespace

Time::Time() : SYSTEMTIME{} {}

Time::Time(const SYSTEMTIME& time) : SYSTEMTIME(time) {}

Time::Time(const FILETIME& fileTime) : Time(FromFileTimeOrZero(fileTime)) {}

Time Time::FromFileTime(FILETIME fileTime) { return Time(fileTime); }

Time Time::GetNow() {
  Time now;
  GetLocalTime(&now);
  return now;
}

// Only these five fields count, so a record with only seconds or milliseconds set is still
// invalid.
bool Time::IsValid() const { return wYear != 0 || wMonth != 0 || wDay != 0 || wHour != 0 || wMinute != 0; }

Time Time::ToUTC() const {
  FILETIME local = 0;
  FILETIME utc = 0;
  // Every step must succeed: SYSTEMTIME to FILETIME, the shift by the zone bias, then back to
  // SYSTEMTIME.
  if (!IsValid() || !SystemTimeToFileTime(this, &local) || !LocalFileTimeToFileTime(&local, &utc)) return Time();
  return FromFileTimeOrZero(utc);
}

Time Time::ToLocal() const {
  FILETIME utc = 0;
  FILETIME local = 0;
  if (!IsValid() || !SystemTimeToFileTime(this, &utc) || !FileTimeToLocalFileTime(&utc, &local)) return Time();
  return FromFileTimeOrZero(local);
}

int64_t Time::GetMinutesBetween(const Time& earlier, const Time& later) {
  // 150 seconds apart is 1,500,000,000 ticks, and dividing by 600,000,000 gives 2 minutes.
  return (later.GetFileTimeInt64() - earlier.GetFileTimeInt64()) / kTicksPerMinute;
}

int32_t Time::GetMinutesBetweenTheseTwoTimes(const Time& first, const Time& second) {
  return static_cast<int32_t>(GetMinutesBetween(first, second));
}

uint16_t Time::GetYear() const { return wYear; }
uint16_t Time::GetMonth() const { return wMonth; }
uint16_t Time::GetDay() const { return wDay; }
uint16_t Time::GetMinute() const { return wMinute; }

int64_t Time::GetFileTimeInt64() const {
  FILETIME fileTime = 0;
  if (!IsValid() || !SystemTimeToFileTime(this, &fileTime)) return 0;
  return static_cast<int64_t>(fileTime);
}

}  // namespace Velora::Services
