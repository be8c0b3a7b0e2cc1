/*
 * Converts contact dates to and from FILETIME. A date passes through a SYSTEMTIME at midnight; a
 * FILETIME is cut into whole days counted from 1 January 1601.
 */
#include "services/contacts/contact_dates.h"

#include "platform/ce/time/clock.h"

namespace Velora::services::contacts {
namespace {

// 100-nanosecond ticks per day: 10,000,000 per second times 86,400.
constexpr uint64_t kTicksPerDay = 864000000000ull;
constexpr unsigned short kEarliestYear = 1900;

}  // namespace

std::optional<FILETIME> FileTimeFromDate(const boost::gregorian::date& day) {
  if (day.is_special()) return std::nullopt;
  SYSTEMTIME time{};
  time.wYear = std::max<unsigned short>(day.year(), kEarliestYear);
  time.wMonth = day.month();
  time.wDay = day.day();
  FILETIME fileTime = 0;
  // 29 February of a year raised to 1900 is no day: no value is written.
  if (!SystemTimeToFileTime(&time, &fileTime)) return std::nullopt;
  return fileTime;
}

std::optional<boost::gregorian::date> DateFromFileTime(FILETIME time) {
  static const boost::gregorian::date kFirst(1601, 1, 1);
  static const boost::gregorian::date kLast(9999, 12, 31);
  // Truncation drops the time of day, so one tick short of a full day still gives 1 January 1601.
  const uint64_t days = time / kTicksPerDay;
  if (days > static_cast<uint64_t>((kLast - kFirst).days())) return std::nullopt;
  return kFirst + boost::gregorian::days(static_cast<long>(days));
}

}  // namespace Velora::services::contacts
