// The script module "MyKindred_manager_svc": the favourite-contacts carousel
// ("ZeqMyKindred" with its five change events), the "Ellipse" its cards
// stand on, and the action constants.
#pragma once

#include "lua.hpp"

int luaopen_MyKindred_manager_svc(lua_State* L);
