// The weather records as scripts see them: City, CurrentConditions,
// ForecastPoint, ForecastInfo and the forecast's vector "vector_forecastpoint",
// and the three weather enumerations as constants.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::Services::Weather::bindings {

void DeclareWeatherRecords(velora::swig::Module& m);
void DeclareWeatherEnumerations(velora::swig::Module& m);

}  // namespace Velora::Services::Weather::bindings
