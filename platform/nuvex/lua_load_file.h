// Loading a Lua file of the simulated device into a state.
#pragma once

#include "lua.hpp"

namespace nuvex {

// What a loaded file may hold: a script's own loading takes text only
// (text_chunks.h).
enum class ChunkForms { TextOrPrecompiled, TextOnly };

// Compiles the file at the CE path and pushes it as a function, as
// luaL_loadfile does: the caller runs it. On failure (a file that cannot be
// read, a syntax error, a form it may not hold) pushes the error message
// instead and answers false; the caller reports it with LuaError.
bool LuaLoadFile(lua_State* L, const char16_t* cePath, ChunkForms forms = ChunkForms::TextOrPrecompiled);

}  // namespace nuvex
