#include <cstring>

#include "swig/runtime/swig_internal.h"

namespace velora::swig::detail {

namespace {

// Pushes the state's set of linked late bases; made when `create`, else nil
// when there is none.
void PushLinked(lua_State* L, bool create) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSwigLateBasesKey);
  if (lua_istable(L, -1) || !create) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kSwigLateBasesKey);
}

// Whether a module opened into the state declares the base's class under
// its script name. Module and type records are the process's (a module
// opened into another state is on the same list): the state's own table of
// classes is what tells.
bool BaseClassOpen(lua_State* L, const swig_lua_late_base& late) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSwigOpenClassesKey);
  bool open = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, late.name);
    open = lua_touserdata(L, -1) == late.base;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return open;
}

}  // namespace

void NoteOpenClasses(lua_State* L, const swig_module_info* module) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSwigOpenClassesKey);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kSwigOpenClassesKey);
  }
  for (swig_lua_class* const* cls = module->classes; cls != nullptr && *cls != nullptr; ++cls) {
    lua_pushlightuserdata(L, *(*cls)->type);
    lua_setfield(L, -2, (*cls)->name);
  }
  lua_pop(L, 1);
}

void LinkLateBases(lua_State* L, const swig_lua_class* cls) {
  for (const swig_lua_late_base* late = cls->late_bases; late != nullptr && late->name != nullptr; ++late) {
    if (!BaseClassOpen(L, *late)) continue;
    PushLinked(L, true);
    lua_pushlightuserdata(L, const_cast<swig_lua_late_base*>(late));
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
}

bool IsLateBaseLinked(lua_State* L, const swig_lua_late_base* late) {
  PushLinked(L, false);
  bool linked = false;
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, const_cast<swig_lua_late_base*>(late));
    lua_rawget(L, -2);
    linked = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return linked;
}

bool ConvertThroughLateBase(lua_State* L, swig_type_info* from, void* object, swig_type_info* type, void** pointer) {
  const int top = lua_gettop(L);
  PushLinked(L, false);
  bool converted = false;
  if (lua_istable(L, -1)) {
    for (lua_pushnil(L); !converted && lua_next(L, -2) != 0; lua_pop(L, 1)) {
      const auto* late = static_cast<const swig_lua_late_base*>(lua_touserdata(L, -2));
      void* derived = nullptr;
      if (late->base != type || !Cast(from, object, late->derived, &derived)) continue;
      *pointer = late->converter(derived);
      converted = true;
    }
  }
  lua_settop(L, top);
  return converted;
}

}  // namespace velora::swig::detail
