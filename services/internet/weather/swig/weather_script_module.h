// The script module "weather_svc": the weather service object, the weather
// and city records, the city collections of its searches with their list
// generator, and the weather enumerations as constants.
#pragma once

#include "lua.hpp"

int luaopen_weather_svc(lua_State* L);
