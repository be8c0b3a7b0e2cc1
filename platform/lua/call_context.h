// The per-state call context of the Lua library: what native code needs to
// call into a state (message handler, after-call hook) and where a binding
// parks a native exception until the protected call has returned.
#pragma once

#include <cstdint>
#include <exception>

#include "lua.hpp"

struct LuaCallContext {
  lua_State* state;                     // the main state to call in
  lua_CFunction errorHandler;           // message handler of protected calls, or null
  void (*afterCall)(uintptr_t);         // called after every call, or null
  uintptr_t hookData;                   // the word passed to afterCall
  std::exception_ptr pendingException;  // re-thrown by the native caller once the protected call has returned
};

// The context of L's main state, shared by every coroutine made from it; null
// for a state made without one. Leaves the stack as it was.
LuaCallContext* lua_getawesomedata(lua_State* L);

namespace lua_extras {

// A main state on the program's allocator with an empty call context attached;
// null when memory runs out on the way.
lua_State* NewState();

}  // namespace lua_extras
