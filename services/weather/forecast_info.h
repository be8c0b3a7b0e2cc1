// A city's forecast as it is downloaded, cached and shown: the current
// conditions and the periods ahead. ForecastInfo is shared by counted
// references (the cache's map, each script object holding it) and goes with
// the last of them.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/base/ref_counted.h"
#include "foundation/strings/bstring.h"
#include "services/common/time/time.h"
#include "services/weather/city.h"

namespace Velora::Services::Weather {

struct CurrentConditions {
  int32_t condition = 0;  // a Condition number
  Velora::string conditionString;
  int32_t temperatureC = 0;
  int32_t temperatureF = 0;
};

// One period of the forecast.
struct ForecastPoint {
  // As the server sent it; the cache does not keep it.
  Velora::string date;
  int32_t type = 0;  // a ForecastType
  // The weekday's English name, "Unknown" for a period name the reader did
  // not know, empty for the other periods.
  Velora::string dayOfWeek;
  int32_t condition = 0;  // a Condition number
  Velora::string conditionString;
  int32_t highC = 0;
  int32_t highF = 0;
  int32_t lowC = 0;
  int32_t lowF = 0;
  int32_t windDirection = 0;  // a CompassDirection
  int32_t windSpeedKPH = 0;
  int32_t windSpeedMPH = 0;
  int32_t UVIndex = 0;
};

// In the order of the server's document.
using Forecast = std::vector<ForecastPoint>;

class ForecastInfo : public RefCounted {
 public:
  // Local time of the download; all zero (invalid) until one is set.
  Velora::Services::Time lastUpdate;
  Velora::Services::CitiesDatabase::City city;
  CurrentConditions currentConditions;
  Forecast forecast;
};

using ForecastInfoPtr = boost::intrusive_ptr<ForecastInfo>;

}  // namespace Velora::Services::Weather
