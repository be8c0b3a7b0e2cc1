// The script module "KVL_svc": the web-widget client ("KvLManager" with the
// values it shares with the service), the widget list, its items and list
// generators, and the enumerations of "TWidget".
#pragma once

#include "lua.hpp"

int luaopen_KVL_svc(lua_State* L);
