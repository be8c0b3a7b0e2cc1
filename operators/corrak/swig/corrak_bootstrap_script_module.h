// The script module "corrak_bootstrap_svc": the operator bootstrap object
// "CCorrakBootstrap", its status constants and the boolean out-parameter box.
#pragma once

#include "lua.hpp"

int luaopen_corrak_bootstrap_svc(lua_State* L);
