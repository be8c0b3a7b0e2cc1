// The script module "RSSReader_svc": the ticker's current item "RSSInfo" and
// one reader class per ticker source, all with the same face.
#pragma once

#include "lua.hpp"

int luaopen_RSSReader_svc(lua_State* L);
