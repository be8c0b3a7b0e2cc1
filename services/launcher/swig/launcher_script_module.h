// The script module "launcher_svc": launch items, their managers,
// collections and list generators, the icon requests of AsyncIconLoader, the
// now-playing controller "PlayerController" with the classes of the watched
// values it hands out, and the opaque "BOOL *" in which its playback
// commands answer.
#pragma once

#include "lua.hpp"

int luaopen_launcher_svc(lua_State* L);
