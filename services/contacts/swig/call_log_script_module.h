// The script module "call_log_database_svc": the call-log store
// ("CallLogDatabase"), its one condition, its snapshot results, their
// entries and the list generator of entries.
#pragma once

#include "lua.hpp"

int luaopen_call_log_database_svc(lua_State* L);
