// The core script module: the application shell as the main movie's scripts
// see it. Opened straight into a movie's global table before its scripts run.
#pragma once

#include "lua.hpp"

int luaopen_core(lua_State* L);
