// A wrapper for calls whose failures come from outside the script (stored
// data, a file another program changed): the native exception reaches the
// script as the Lua error with its text that the wrapper raised, and goes
// no further, so the native caller of the script does not re-throw it and
// the shell runs on. A script's own mistakes (a wrong argument) stay Lua
// errors as they were.
#pragma once

#include "lua.hpp"
#include "platform/lua/call_context.h"

namespace velora::swig {

template <lua_CFunction Wrapper>
int ErrorsStayInScript(lua_State* L) {
  try {
    return Wrapper(L);
  } catch (...) {
    // The Lua error on its way out; the exception parked beside it is
    // dropped.
    if (LuaCallContext* context = lua_getawesomedata(L)) context->pendingException = nullptr;
    throw;
  }
}

}  // namespace velora::swig
