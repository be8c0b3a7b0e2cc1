// What every movie's Lua state is given before its scripts run: the core
// module in the global table and a loader in package.preload for each
// service module the program links.
#pragma once

#include <span>
#include <string_view>

#include "lua.hpp"

namespace Velora {

// A service module as scripts require it: its name and its open function,
// null while the module is not built (its loader is then left out).
struct ServiceModule {
  const char* name;
  lua_CFunction open;
};

// The service modules of the program, in the order their loaders are
// registered. The program names them (the shell library names no service);
// set before the first movie loads. The modules must outlive the shell.
void SetServiceModules(std::span<const ServiceModule> modules);
// The open function of the service module of that name; null when the
// program has none built.
lua_CFunction ServiceModuleOpen(std::string_view name);

// Sets package.preload[name]; a state without package or package.preload
// gets nothing, without a report.
void RegisterPreload(lua_State* L, const char* name, lua_CFunction open);

// Opens the core module, then registers the service modules' loaders.
void InstallScriptModules(lua_State* L);

}  // namespace Velora
