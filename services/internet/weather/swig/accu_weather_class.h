// The script class "AccuWeather": the weather service object with its
// forecast and city-search methods. Failures of the cache or the cities
// database reach the script as Lua errors with their text.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::Services::Weather::bindings {

void DeclareAccuWeather(velora::swig::Module& m);

}  // namespace Velora::Services::Weather::bindings
