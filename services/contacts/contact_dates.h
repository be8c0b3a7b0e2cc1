// Contact dates in the store: a day, with no time zone. Written as 00:00 UTC
// of the day (a year before 1900 raised to 1900, which stored contacts rely
// on); read as the UTC date of the stored time, whatever its time of day.
#pragma once

#include <optional>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "platform/ce/types.h"

namespace Velora::services::contacts {

// nullopt for a special date (not-a-date, infinities): it names no day.
std::optional<FILETIME> FileTimeFromDate(const boost::gregorian::date& day);

// nullopt for a time past the last day boost's dates can hold.
std::optional<boost::gregorian::date> DateFromFileTime(FILETIME time);

}  // namespace Velora::services::contacts
