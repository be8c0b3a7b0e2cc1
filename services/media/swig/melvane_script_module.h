// The script module "melvane_svc": the music player, the music database
// with its items, conditions and lists (collections and list generators),
// the music settings, helpers and browse stack, the track record, their
// constants and "out_param_bool".
#pragma once

#include "lua.hpp"

int luaopen_melvane_svc(lua_State* L);
