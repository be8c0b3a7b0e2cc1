// What the forecast document's period names and wind abbreviations stand
// for. Both are compared without regard to the case of ASCII letters, as the
// document's element names are.
#pragma once

#include <optional>
#include <string_view>

#include "foundation/strings/bstring.h"
#include "services/weather/weather_enums.h"

namespace Velora::Services::Weather {

struct Period {
  ForecastType::Value type;
  Velora::string dayOfWeek;
};

// "Today", "Tonight", "Tomorrow", "Tomorrow Night", a weekday's three
// letters; any other name is a whole day of the weekday "Unknown".
Period PeriodNamed(std::u16string_view name);

// The sixteen points by the initials of their names ("N", "NNE", "SW");
// nullopt for any other text.
std::optional<CompassDirection::Value> CompassDirectionNamed(std::u16string_view abbreviation);

}  // namespace Velora::Services::Weather
