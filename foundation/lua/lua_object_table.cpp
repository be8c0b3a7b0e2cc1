#include "foundation/lua/lua_object_table.h"

#include <new>

#include "foundation/lua/lua_function.h"
#include "platform/lua/call_context.h"

namespace {

// A coroutine is collected with its last reference, while a handle made as
// it runs (a listener connected from inside a coroutine) may live on: the
// record keeps the main state, which lives as long as the value can. A state
// made without a call context has no known main state and keeps its own.
lua_State* MainState(lua_State* L) {
  const LuaCallContext* context = lua_getawesomedata(L);
  return context != nullptr && context->state != nullptr ? context->state : L;
}

int AbsoluteIndex(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Pushes the object table, making it when the registry holds none.
void PushTable(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, LuaObjectTable::kRegistryKey);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, LuaObjectTable::kRegistryKey);
}

}  // namespace

LuaObjectRecord* LuaObjectTable::FindOrCreate(lua_State* L, int index) {
  index = AbsoluteIndex(L, index);
  if (lua_isnoneornil(L, index)) return nullptr;
  // NaN cannot be a table key, so it cannot have a record; it is held like
  // nil (NaN is never raw-equal to anything, not even a listener's context).
  if (lua_type(L, index) == LUA_TNUMBER && lua_tonumber(L, index) != lua_tonumber(L, index)) return nullptr;
  luaL_checkstack(L, 5, "LuaObjectTable");
  PushTable(L);
  const int table = lua_gettop(L);
  lua_pushvalue(L, index);
  lua_rawget(L, table);
  if (lua_type(L, -1) == LUA_TUSERDATA) {
    auto* found = static_cast<LuaObjectRecord*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return found;
  }
  lua_pop(L, 1);

  // The record is complete and detachable before anything else can fail, so
  // that a memory error part way leaves nothing the collector cannot handle.
  auto* record = new (lua_newuserdata(L, sizeof(LuaObjectRecord))) LuaObjectRecord{MainState(L), -1, -1, {}};
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, Detach);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, index);
  record->reference = luaL_ref(L, LUA_REGISTRYINDEX);
  record->type = lua_type(L, index);
  lua_pushvalue(L, index);
  lua_insert(L, -2);
  lua_rawset(L, table);
  lua_pop(L, 1);
  return record;
}

void LuaObjectTable::Release(LuaObjectRecord* record) noexcept {
  lua_State* L = record->state;
  if (L == nullptr) return;
  const int reference = record->reference;
  record->state = nullptr;
  record->reference = -1;
  record->type = -1;
  // No step below allocates (the key string is interned while the registry
  // holds it), so nothing can raise an error from a destructor.
  if (!lua_checkstack(L, 4)) return;
  lua_getfield(L, LUA_REGISTRYINDEX, kRegistryKey);
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);
    // Only our own entry goes: setting an absent key, even to nil, would
    // allocate a slot.
    const bool ours = lua_touserdata(L, -1) == record;
    lua_pop(L, 1);
    if (ours) {
      lua_pushnil(L);
      lua_rawset(L, -3);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  luaL_unref(L, LUA_REGISTRYINDEX, reference);
}

int LuaObjectTable::Detach(lua_State* L) {
  auto* record = static_cast<LuaObjectRecord*>(lua_touserdata(L, 1));
  for (LuaHandleLink* link = record->handles.next; link != nullptr;) {
    auto* handle = static_cast<LuaFunction*>(link);
    link = link->next;
    handle->record_ = nullptr;
    handle->previous = nullptr;
    handle->next = nullptr;
  }
  record->handles = {};
  record->state = nullptr;
  record->reference = -1;
  record->type = -1;
  return 0;
}
