// The script module "cril_svc": the operator logo
// "OperatorLogoCustomization", the class of the watched value it hands out
// and "out_param_bool".
#pragma once

#include "lua.hpp"

int luaopen_cril_svc(lua_State* L);
