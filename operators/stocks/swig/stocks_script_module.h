// The script module "KSTL_deep_svc": the stock service "KSTLStock" (made by
// "KSTLStock_Instance"), its quotes "StockInfo" and the list kinds.
#pragma once

#include "lua.hpp"

int luaopen_KSTL_deep_svc(lua_State* L);
