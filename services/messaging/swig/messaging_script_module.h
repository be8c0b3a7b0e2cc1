// The script module "messaging_svc": the mail and SMS stores with their
// conditions, orders and live results, messages and their identifiers, the
// mail accounts, conversations and their entries, the list generators that
// show them (the sequential ones over a movie library or made by the
// scripts' own listeners, with the out-parameters their listeners use) and
// the module's constants.
#pragma once

#include "lua.hpp"

int luaopen_messaging_svc(lua_State* L);
