/*
 * Maps the forecast document's period names and wind abbreviations to enum values by a linear scan
 * of two constant tables, comparing whole strings without regard to ASCII case. A period name
 * found in no entry becomes a whole day of the weekday "Unknown". An unknown abbreviation gives no
 * value, and the caller picks the fallback.
 */
#include "services/weather/forecast_names.h"

#include <array>

#include "platform/ce/text.h"

namespace Velora::Services::Weather {
namespace {

struct NamedPeriod {
  std::u16string_view name;
  ForecastType::Value type;
  const char16_t* dayOfWeek;
};

// The four relative periods carry an empty weekday. The three-letter names give a whole day with
// the full English name, so "mon" and "MON" both give TwentyFourHour and "Monday".
constexpr std::array<NamedPeriod, 11> kPeriods{{
    {u"Today", ForecastType::Day, u""},
    {u"Tonight", ForecastType::Night, u""},
    {u"Tomorrow", ForecastType::Day, u""},
    {u"Tomorrow Night", ForecastType::Night, u""},
    {u"Mon", ForecastType::TwentyFourHour, u"Monday"},
    {u"Tue", ForecastType::TwentyFourHour, u"Tuesday"},
    {u"Wed", ForecastType::TwentyFourHour, u"Wednesday"},
    {u"Thu", ForecastType::TwentyFourHour, u"Thursday"},
    {u"Fri", ForecastType::TwentyFourHour, u"Friday"},
    {u"Sat", ForecastType::TwentyFourHour, u"Saturday"},
    {u"Sun", ForecastType::TwentyFourHour, u"Sunday"},
}};

struct NamedDirection {
  std::u16string_view abbreviation;
  CompassDirection::Value direction;
};

// Each abbreviation is compared whole, so the order of the table does not matter: "N" never
// matches "NNE".
constexpr std::array<NamedDirection, 16> kDirections{{
    {u"N", CompassDirection::North},
    {u"E", CompassDirection::East},
    {u"S", CompassDirection::South},
    {u"W", CompassDirection::West},
    {u"NE", CompassDirection::NorthEast},
    {u"SE", CompassDirection::SouthEast},
    {u"SW", CompassDirection::SouthWest},
    {u"NW", CompassDirection::NorthWest},
    {u"NNE", CompassDirection::NorthNorthEast},
    {u"ENE", CompassDirection::EastNorthEast},
    {u"ESE", CompassDirection::EastSouthEast},
    {u"SSE", CompassDirection::SouthSouthEast},
    {u"SSW", CompassDirection::SouthSouthWest},
    {u"WSW", CompassDirection::WestSouthWest},
    {u"WNW", CompassDirection::WestNorthWest},
    {u"NNW", CompassDirection::NorthNorthWest},
}};

}  // namespace

Period PeriodNamed(std::u16string_view name) {
  for (const NamedPeriod& period : kPeriods) {
    // dayOfWeek is kept as a literal pointer so the table can be constexpr; the string is built
    // only for the entry that matches.
    if (ce::EqualsIgnoringAsciiCase(period.name, name)) return {period.type, Velora::string(period.dayOfWeek)};
  }
  return {ForecastType::TwentyFourHour, Velora::string(u"Unknown")};
}

std::optional<CompassDirection::Value> CompassDirectionNamed(std::u16string_view abbreviation) {
  for (const NamedDirection& named : kDirections) {
    if (ce::EqualsIgnoringAsciiCase(named.abbreviation, abbreviation)) return named.direction;
  }
  return std::nullopt;
}

}  // namespace Velora::Services::Weather
