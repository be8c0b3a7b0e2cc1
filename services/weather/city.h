// A city of the cities database, as the weather service passes it around;
// its id is also the key of the forecast cache. Copies share the texts.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::Services::CitiesDatabase {

struct City {
  int64_t id = 0;
  Velora::string cityName;
  Velora::string state;
  Velora::string country;
  // The weather provider's location code: the location of a forecast request.
  Velora::string accuweatherCode;
  // Free texts the cities database does not fill.
  Velora::string latitude;
  Velora::string longitude;
};

}  // namespace Velora::Services::CitiesDatabase
