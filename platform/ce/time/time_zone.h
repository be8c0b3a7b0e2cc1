// The phone's time zone: one record in the platform's shape, read by every
// local-time call. Tests and the settings screen replace it with
// SetTimeZoneInformation; nothing here consults the host's zone database.
#pragma once

#include "platform/ce/types.h"

struct TIME_ZONE_INFORMATION {
  // Minutes to add to local standard time to get UTC (UTC+1 is -60).
  LONG Bias;
  char16_t StandardName[32];
  // A recurring change: month, day of week (0 Sunday), week of the month in
  // wDay (1-4, 5 the last), and the local clock time at which it happens.
  // wMonth 0 means the zone has no daylight saving.
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  char16_t DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFFu;

// The zone and whether daylight saving is in effect at the current system time.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);
// Refuses (FALSE, ERROR_INVALID_PARAMETER) a change date that is not a valid
// recurring rule; a fixed-year change date is not kept by this phone.
BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* zone);

void GetLocalTime(SYSTEMTIME* time);

// As on the phone, both directions apply the bias in effect now to any date,
// not the bias of the date itself: a winter date converted in summer is off by
// the daylight hour, and local FILETIMEs repeat or skip an hour at a change.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);

namespace ce {

// The sample device's zone: Central European Time, UTC+1, with daylight
// saving from the last Sunday of March 02:00 to the last Sunday of October 03:00.
TIME_ZONE_INFORMATION DefaultTimeZone();

// Minutes to add to local time to get UTC at the given UTC instant.
LONG BiasAt(FILETIME utc);

}  // namespace ce
