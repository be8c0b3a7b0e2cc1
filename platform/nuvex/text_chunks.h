// Chunks as a movie's scripts may load them: text only. Lua 5.1 runs a
// precompiled chunk without checking it, and a damaged one reads and writes
// the shell's memory at will. The engine's own loading of a movie's scripts
// is not bound by this.
#pragma once

#include <string_view>

#include "lua.hpp"

namespace nuvex {

// The error a precompiled chunk is refused with.
inline constexpr char kPrecompiledChunkRefused[] = "attempt to load a precompiled chunk";

// luaL_loadbuffer for text chunks: a precompiled one pushes the refusal as
// its error and answers LUA_ERRSYNTAX.
int LoadTextBuffer(lua_State* L, std::string_view chunk, const char* chunkName);

// Replaces loadstring and load with ones that refuse precompiled chunks,
// answering nil and the refusal as for a chunk that does not compile.
void InstallTextChunkLoaders(lua_State* L);

}  // namespace nuvex
