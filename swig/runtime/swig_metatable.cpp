#include <cstring>

#include "swig/runtime/swig_internal.h"

namespace velora::swig::detail {

namespace {

void FillMembers(lua_State* L, int metatable, int get, int set, int fn, const swig_lua_class* cls) {
  if (cls->bases != nullptr) {
    for (swig_lua_class** base = cls->bases; *base != nullptr; ++base) FillMembers(L, metatable, get, set, fn, *base);
  }
  for (const swig_lua_late_base* late = cls->late_bases; late != nullptr && late->name != nullptr; ++late) {
    if (late->base->clientdata != nullptr && IsLateBaseLinked(L, late)) {
      FillMembers(L, metatable, get, set, fn, late->base->clientdata);
    }
  }
  for (const swig_lua_attribute* a = cls->attributes; a != nullptr && a->name != nullptr; ++a) {
    lua_pushcfunction(L, a->getmethod);
    lua_setfield(L, get, a->name);
    if (a->setmethod != nullptr) {
      lua_pushcfunction(L, a->setmethod);
      lua_setfield(L, set, a->name);
    }
  }
  for (const swig_lua_method* m = cls->methods; m != nullptr && m->name != nullptr; ++m) {
    lua_pushcfunction(L, m->method);
    lua_setfield(L, fn, m->name);
    if (std::strncmp(m->name, "__", 2) == 0) {
      lua_pushcfunction(L, m->method);
      lua_setfield(L, metatable, m->name);
    }
  }
}

enum MemberSlot { kGet = 1, kSet = 2, kFn = 3 };

// Member tables are built on the first access, not when the metatable is
// made: most classes never have a member read in a given movie.
void BuildMembers(lua_State* L, int metatable) {
  nuvex::SwigObject* object = ToSwigObject(L, 1);
  if (object == nullptr || object->type == nullptr || object->type->clientdata == nullptr) return;
  lua_newtable(L);
  const int get = lua_gettop(L);
  lua_newtable(L);
  lua_newtable(L);
  FillMembers(L, metatable, get, get + 1, get + 2, object->type->clientdata);
  // Also under small integers: every member access fetches a table, and an
  // array slot is found without hashing a name.
  for (int slot = kGet; slot <= kFn; ++slot) {
    lua_pushvalue(L, get + slot - kGet);
    lua_rawseti(L, metatable, slot);
  }
  lua_setfield(L, metatable, ".fn");
  lua_setfield(L, metatable, ".set");
  lua_setfield(L, metatable, ".get");
}

// Pushes the member table (nil when the class has none).
void PushMembers(lua_State* L, int metatable, int slot) {
  lua_rawgeti(L, metatable, slot);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_getfield(L, metatable, ".get");
  const bool built = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!built) BuildMembers(L, metatable);
  lua_rawgeti(L, metatable, slot);
}

// The C function under the key (index 2) of the member table on top, which
// is replaced by it; null (and the stack as it was) when there is none.
lua_CFunction Member(lua_State* L) {
  if (!lua_istable(L, -1)) return nullptr;
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  lua_CFunction function = lua_tocfunction(L, -1);
  if (function == nullptr) {
    lua_pop(L, 1);
    return nullptr;
  }
  lua_remove(L, -2);
  return function;
}

bool MetaFunction(lua_State* L, int metatable, const char* name) {
  lua_getfield(L, metatable, name);
  if (lua_iscfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

// Accessors are called straight, not through lua_call: they are plain
// wrappers from class records (no upvalues), and an attribute read is as
// frequent as a method call.
int Index(lua_State* L) {
  if (!lua_getmetatable(L, 1)) return 0;
  const int metatable = lua_gettop(L);
  PushMembers(L, metatable, kGet);
  if (lua_CFunction getter = Member(L)) {
    lua_settop(L, 1);
    return getter(L);
  }
  lua_settop(L, metatable);
  PushMembers(L, metatable, kFn);
  if (Member(L) != nullptr) return 1;
  lua_settop(L, metatable);
  if (MetaFunction(L, metatable, "__getitem")) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
  }
  return 0;
}

int NewIndex(lua_State* L) {
  if (lua_getmetatable(L, 1)) {
    const int metatable = lua_gettop(L);
    PushMembers(L, metatable, kSet);
    if (lua_CFunction setter = Member(L)) {
      if (setter == SWIG_Lua_set_immutable) {
        // Scripts match the text exactly: no position in front of it.
        lua_pushfstring(L, "Attempt to set immutable variable: %s", lua_tostring(L, 2));
        return lua_error(L);
      }
      lua_settop(L, 3);
      lua_remove(L, 2);
      setter(L);
      return 0;
    }
    lua_settop(L, metatable);
    if (MetaFunction(L, metatable, "__setitem")) {
      lua_pushvalue(L, 1);
      lua_pushvalue(L, 2);
      lua_pushvalue(L, 3);
      lua_call(L, 3, 0);
      return 0;
    }
  }
  lua_pushnil(L);
  return lua_error(L);
}

}  // namespace velora::swig::detail

using namespace velora::swig::detail;

void SWIG_Lua_get_class_metatable(lua_State* L, const swig_lua_class* classRecord) {
  // Every pushed object asks: the class record's address finds the metatable
  // without hashing the class name.
  lua_pushlightuserdata(L, const_cast<swig_lua_class*>(classRecord));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, kSwigClassTableKey);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kSwigClassTableKey);
  }
  lua_getfield(L, -1, classRecord->name);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, classRecord->name);
    lua_setfield(L, -2, ".type");
    lua_pushcfunction(L, Index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, NewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, Collect);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, Equals);
    lua_setfield(L, -2, "__eq");
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, classRecord->name);
  }
  lua_remove(L, -2);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, const_cast<swig_lua_class*>(classRecord));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
}

int SWIG_Lua_install_metatable(lua_State* L) {
  nuvex::SwigObject* object = ToSwigObject(L, -1);
  if (object == nullptr || object->type == nullptr || object->type->clientdata == nullptr) return 0;
  const int target = lua_gettop(L);
  SWIG_Lua_get_class_metatable(L, object->type->clientdata);
  if (lua_istable(L, -1)) {
    lua_setmetatable(L, target);
  } else {
    lua_pop(L, 1);
  }
  return 0;
}

int SWIG_Lua_set_immutable(lua_State* L) {
  lua_pushstring(L, "This variable is immutable");
  return lua_error(L);
}
