/*
 * Parses, converts and prints the phone's local times. ParseLocalTime checks the fixed shape and
 * then the calendar. LocalTimeToUtc and UtcToLocalTime move between local and UTC FILETIMEs by the
 * zone's bias at the instant concerned. FormatTime prints the fields with fixed widths.
 */
#include "tools/velora-device/local_time_text.h"

#include <charconv>
#include <cstdio>

#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_zone.h"

namespace velora::device {
namespace {

// A FILETIME tick is 100 ns, so a minute is 60 × 10,000,000 = 600,000,000 ticks; the zone's bias
// comes in minutes.
constexpr int64_t kTicksPerMinute = 600'000'000;

// Exactly `digits` decimal digits at `at`.
std::optional<uint16_t> Field(std::string_view word, size_t at, size_t digits) {
  // A word too short is refused before from_chars reads past its end; the end check then refuses
  // fewer digits than asked, so "3x" read as two digits is nullopt.
  if (word.size() < at + digits) return std::nullopt;
  uint16_t value = 0;
  const char* begin = word.data() + at;
  const auto [end, ec] = std::from_chars(begin, begin + digits, value);
  if (ec != std::errc() || end != begin + digits) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SYSTEMTIME> ParseLocalTime(std::string_view word) {
  // 2026-12-14T09:30 or 2026-12-14T09:30:15
  if ((word.size() != 16 && word.size() != 19) || word[4] != '-' || word[7] != '-' || word[10] != 'T' ||
      word[13] != ':' || (word.size() == 19 && word[16] != ':')) {
    return std::nullopt;
  }
  const auto year = Field(word, 0, 4), month = Field(word, 5, 2), day = Field(word, 8, 2);
  const auto hour = Field(word, 11, 2), minute = Field(word, 14, 2);
  const auto second = word.size() == 19 ? Field(word, 17, 2) : std::optional<uint16_t>(0);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // The day of the week and the milliseconds start at 0; the conversion below refuses a date such
  // as 2026-02-30.
  SYSTEMTIME time{*year, *month, 0, *day, *hour, *minute, *second, 0};
  FILETIME check = 0;
  // The round trip fills in the day of the week.
  if (!SystemTimeToFileTime(&time, &check) || !FileTimeToSystemTime(&check, &time)) return std::nullopt;
  return time;
}

std::optional<FILETIME> LocalTimeToUtc(const SYSTEMTIME& local) {
  // The first conversion uses the bias of now and serves only to find the UTC instant whose own
  // bias is then added. With a bias of -60 minutes, 10:00 local gives 10:00 + (-60) = 09:00 UTC.
  FILETIME localFileTime = 0, utc = 0;
  if (!SystemTimeToFileTime(&local, &localFileTime) || !LocalFileTimeToFileTime(&localFileTime, &utc)) {
    return std::nullopt;
  }
  // The zone's bias at that date rather than now's: a summer time typed in
  // winter is meant as summer time.
  return localFileTime + static_cast<FILETIME>(int64_t{ce::BiasAt(utc)} * kTicksPerMinute);
}

std::optional<SYSTEMTIME> UtcToLocalTime(FILETIME utc) {
  // This is the inverse, local = UTC − bias, with the bias taken at the UTC instant itself: 09:00
  // UTC with a bias of -60 gives 10:00.
  const FILETIME local = utc - static_cast<FILETIME>(int64_t{ce::BiasAt(utc)} * kTicksPerMinute);
  SYSTEMTIME time{};
  if (!FileTimeToSystemTime(&local, &time)) return std::nullopt;
  return time;
}

std::string FormatTime(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text,
                sizeof text,
                "%04u-%02u-%02u %02u:%02u:%02u",
                unsigned{t.wYear},
                unsigned{t.wMonth},
                unsigned{t.wDay},
                unsigned{t.wHour},
                unsigned{t.wMinute},
                unsigned{t.wSecond});
  return text;
}

}  // namespace velora::device
