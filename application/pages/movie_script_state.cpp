#include "application/pages/movie_script_state.h"

#include "application/swig/core_module.h"
#include "swig/url/url_script_module.h"

namespace Velora {
namespace {

std::span<const ServiceModule> g_serviceModules;

}  // namespace

void SetServiceModules(std::span<const ServiceModule> modules) { g_serviceModules = modules; }

lua_CFunction ServiceModuleOpen(std::string_view name) {
  for (const ServiceModule& module : g_serviceModules) {
    if (name == module.name) return module.open;
  }
  return nullptr;
}

void RegisterPreload(lua_State* L, const char* name, lua_CFunction open) {
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "preload");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 2);
    return;
  }
  lua_pushcfunction(L, open);
  lua_setfield(L, -2, name);
  lua_pop(L, 2);
}

void InstallScriptModules(lua_State* L) {
  // The open functions leave the stack as they found it; the core module's
  // functions take the url module's objects.
  luaopen_url(L);
  luaopen_core(L);
  for (const ServiceModule& module : g_serviceModules) {
    if (module.open != nullptr) RegisterPreload(L, module.name, module.open);
  }
}

}  // namespace Velora
