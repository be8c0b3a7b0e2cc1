// Calling into Lua from native code through a state's call context, and the
// way back out for native exceptions. Debian's C++ Lua catches every
// exception in lua_pcall and turns it into a bare error status, so a binding
// parks a native exception in the context and raises a Lua error instead;
// the native caller's protected call re-throws it once Lua has unwound, and
// the exception still reaches the program's exception filter, as on the
// phone.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "foundation/lua/lua_function.h"
#include "foundation/lua/script_object.h"
#include "platform/lua/call_context.h"

namespace zentrix {

// Pushes the handle's value onto the context's state; nil for a handle of
// another state, an empty or a released one. Nothing without a state.
// Inline: every call of a Lua listener pushes its function this way, and the
// call chain would cost a noticeable part of a short listener's call.
inline void Push(LuaCallContext& context, const LuaFunction& handle) {
  lua_State* L = context.state;
  if (L == nullptr) return;
  if (handle.IsAlive() && handle.GetState() == L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, handle.GetRecord()->reference);
  } else {
    lua_pushnil(L);
  }
}
// Pushes the script object onto the context's state (nil for a null type).
void Push(LuaCallContext& context, const SwigScriptObject& object);

// Protected call of the function below the top argumentCount values, with the
// context's message handler and after-call hook; answers lua_pcall's status
// (0 without a state, when nothing is called). The error value of a failed
// call is the after-call hook's to deal with; without a hook it is popped
// here, so that the stack ends where it would after a call without results.
// A native exception parked by a binding during the call is re-thrown here,
// after the hook has run. On the UI thread only: worker threads never touch
// Lua, they post to the dispatcher.
int Call(LuaCallContext& context, int argumentCount, int resultCount);

// Parks the exception in L's call context and raises a Lua error with its
// text (what(), or "Unknown exception"). Without a context only the Lua error
// remains.
[[noreturn]] void RaiseNativeException(lua_State* L, std::exception_ptr exception);

// Runs a binding's native call and answers its result. A native exception
// is parked and becomes a Lua error; a Lua error raised inside (lua_call,
// luaL_error) passes on unchanged.
template <class Native>
std::invoke_result_t<Native> CallNative(lua_State* L, Native&& native) {
  std::exception_ptr failure;
  try {
    return std::forward<Native>(native)();
  } catch (void*) {
    // Lua's own errors are C++ throws of its jump record, a pointer: they
    // belong to Lua's unwinding, not to the exception filter.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Raised outside the handler, so that the Lua error does not unwind
  // through an active catch.
  RaiseNativeException(L, std::move(failure));
}

}  // namespace zentrix
