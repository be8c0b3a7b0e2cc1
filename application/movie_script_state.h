// What every movie's Lua state is given before its scripts run: the core
// module in the global table and a loader in package.preload for each
// service module that exists.
#pragma once

#include "lua.hpp"

namespace Velora {

// Sets package.preload[name]; a state without package or package.preload
// gets nothing, without a report.
void RegisterPreload(lua_State* L, const char* name, lua_CFunction open);

// Opens the core module, then registers the service modules' loaders.
void InstallScriptModules(lua_State* L);

}  // namespace Velora
