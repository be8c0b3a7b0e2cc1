// How script errors reach the trace event. Every movie state's call context
// carries ScriptErrorHandler, so an error of any protected call made through
// the context (the engine's or the program's) is traced once, with its stack,
// where it happens; errors that no handler saw (a chunk that does not compile,
// a call without the handler) are traced with LuaError.
#pragma once

#include "lua.hpp"

namespace nuvex {

// Message handler for lua_pcall: traces the error value with a stack
// traceback and answers that text as the error value.
int ScriptErrorHandler(lua_State* L);

// Traces the error value on top of the stack and pops it.
void LuaError(lua_State* L);

}  // namespace nuvex
