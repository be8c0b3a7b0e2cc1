// The day comparisons behind the home screen's "today", "yesterday" and
// "this week" labels. Dates are boost::gregorian dates, whose month arithmetic
// (end-of-month snapping) the labels depend on.
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <optional>

#include "services/common/time/time.h"

namespace Velora::Services {
namespace {

using boost::gregorian::date;

constexpr int64_t kTicksPerDay = 864000000000;
constexpr int64_t kFirstYear = 1400;  // boost::gregorian's calendar span
constexpr int64_t kLastYear = 9999;

// The calendar date of a Time; none for an invalid Time or one whose date the
// calendar cannot hold (such a Time never comes from the platform).
std::optional<date> CalendarDate(const Time& time) {
  if (!time.IsValid() || time.wYear < kFirstYear || time.wYear > kLastYear || time.wMonth < 1 || time.wMonth > 12 ||
      time.wDay < 1 || time.wDay > boost::gregorian::gregorian_calendar::end_of_month_day(time.wYear, time.wMonth)) {
    return std::nullopt;
  }
  return date(time.wYear, time.wMonth, time.wDay);
}

// Moves by calendar months; none when the result would leave the calendar.
std::optional<date> AddMonths(const date& from, int64_t months) {
  const int64_t target = int64_t{from.year()} * 12 + (from.month() - 1) + months;
  if (target < kFirstYear * 12 || target > kLastYear * 12 + 11) return std::nullopt;
  return from + boost::gregorian::months(static_cast<int>(months));
}

}  // namespace

bool Time::IsSameDay(const Time& other, int32_t years, int32_t months, int32_t days) const {
  const auto mine = CalendarDate(*this);
  auto shifted = CalendarDate(other);
  if (!mine || !shifted) return false;
  if (years != 0) shifted = AddMonths(*shifted, int64_t{years} * 12);
  if (shifted && months != 0) shifted = AddMonths(*shifted, months);
  // Comparing the day distance keeps the day shift within the calendar.
  return shifted && (*mine - *shifted).days() == days;
}

bool Time::IsToday() const { return IsSameDay(GetNow()); }

bool Time::IsYesterday() const { return IsSameDay(GetNow(), 0, 0, -1); }

bool Time::IsWithinLastWeek() const {
  const auto mine = CalendarDate(*this);
  const auto today = CalendarDate(GetNow());
  if (!mine || !today) return false;
  const auto daysAgo = (*today - *mine).days();
  return daysAgo >= 0 && daysAgo <= 6;
}

bool Time::IsWithinTwentyFourHours() const {
  const int64_t now = GetNow().GetFileTimeInt64();
  const int64_t mine = GetFileTimeInt64();
  if (mine < now) return false;
  const int64_t wholeDays = (mine - now) / kTicksPerDay;
  return wholeDays == 0 || wholeDays == 1;
}

}  // namespace Velora::Services
