// A forecast as one line of text, so that a table of cases can say all it
// expects of one in a single string.
#pragma once

#include <string>

#include "services/weather/forecast_info.h"
#include "tests/support/foundation/utf8.h"

namespace velora::testing {

// "current ICON "TEXT" C/F" and then, per point,
// "; DATE TYPE "DAY" ICON "TEXT" high C/F low C/F wind DIR KPH/MPH uv N".
inline std::string Summary(const Velora::Services::Weather::ForecastInfo& info) {
  const auto& current = info.currentConditions;
  std::string text = "current " + std::to_string(current.condition) + " \"" + Utf8(current.conditionString) + "\" " +
                     std::to_string(current.temperatureC) + "/" + std::to_string(current.temperatureF);
  for (const auto& point : info.forecast) {
    text += "; " + Utf8(point.date) + " " + std::to_string(point.type) + " \"" + Utf8(point.dayOfWeek) + "\" " +
            std::to_string(point.condition) + " \"" + Utf8(point.conditionString) + "\" high " +
            std::to_string(point.highC) + "/" + std::to_string(point.highF) + " low " + std::to_string(point.lowC) +
            "/" + std::to_string(point.lowF) + " wind " + std::to_string(point.windDirection) + " " +
            std::to_string(point.windSpeedKPH) + "/" + std::to_string(point.windSpeedMPH) + " uv " +
            std::to_string(point.UVIndex);
  }
  return text;
}

}  // namespace velora::testing
