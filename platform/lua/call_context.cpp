#include "platform/lua/call_context.h"

#include <new>

#include "platform/lua/fast_alloc.h"

namespace {

// Its address is the registry key of the context: a light userdata key cannot
// collide with a script's string keys and needs no hashing of text.
const char kContextKey = 0;

// Userdata blocks are only aligned for doubles and pointers.
static_assert(alignof(LuaCallContext) <= alignof(void*));

void* Allocate(void*, void* block, size_t oldSize, size_t newSize) {
  if (newSize == 0) {
    fast_free(block);
    return nullptr;
  }
  void* moved = fast_realloc(block, newSize);
  // Lua counts on a shrink never failing (the collector shrinks stacks and
  // buffers also outside any protected call), and the old, larger block serves
  // just as well.
  if (moved == nullptr && block != nullptr && newSize <= oldSize) return block;
  return moved;
}

int DestroyContext(lua_State* L) {
  static_cast<LuaCallContext*>(lua_touserdata(L, 1))->~LuaCallContext();
  return 0;
}

// Runs protected: any allocation here may fail, and an unprotected memory error
// would end the process through the panic function.
int AttachContext(lua_State* L) {
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, DestroyContext);
  lua_setfield(L, -2, "__gc");
  void* block = lua_newuserdata(L, sizeof(LuaCallContext));
  new (block) LuaCallContext{L, nullptr, nullptr, 0, nullptr};
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<char*>(&kContextKey));
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return 0;
}

}  // namespace

LuaCallContext* lua_getawesomedata(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kContextKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* context = static_cast<LuaCallContext*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return context;
}

namespace lua_extras {

lua_State* NewState() {
  lua_State* L = lua_newstate(Allocate, nullptr);
  if (L == nullptr) return nullptr;
  if (lua_cpcall(L, AttachContext, nullptr) != 0) {
    lua_close(L);
    return nullptr;
  }
  return L;
}

}  // namespace lua_extras
