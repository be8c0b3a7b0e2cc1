// The weather server's answer to a forecast request, one XML document per
// city: its current conditions and the periods ahead become a new
// ForecastInfo. Element and attribute names are matched without regard to
// ASCII case; the first child of a name counts (only `day` repeats).
#pragma once

#include "foundation/log/log.h"
#include "services/weather/forecast_info.h"

namespace Velora::Services::Weather {

// The deepest a document may nest: the parser descends once per level on the
// caller's stack, and a forecast needs four.
inline constexpr int kMaxForecastNesting = 64;

// `body` is the NUL-terminated reply; it is parsed in a copy of its own. The
// result's lastUpdate and city are the caller's to set. Throws
// Velora::TextException "Invalid parameters passed." for a missing or empty
// body and rapidxml::parse_error for malformed XML, a document nested deeper
// than kMaxForecastNesting, no `weather` or `forecast` element, or a
// `current` element without its `condition` or that condition's `icon`. A
// period without one of its required parts is dropped with a log line.
ForecastInfoPtr ParseForecast(const char* body, const Velora::Log::ScopedLogPtr& log);

}  // namespace Velora::Services::Weather
