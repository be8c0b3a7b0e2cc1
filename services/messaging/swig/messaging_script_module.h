// The script module "messaging_svc": conversations and their entries, the
// sequential list generators that show them (over a movie library or made
// by the scripts' own listeners) with the out-parameters and sizes their
// listeners use, and the library generators of mail messages and accounts.
#pragma once

#include "lua.hpp"

int luaopen_messaging_svc(lua_State* L);
