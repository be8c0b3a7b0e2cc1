#include "platform/nuvex/text_chunks.h"

#include <cstddef>
#include <utility>

namespace nuvex {
namespace {

// Lua tells a precompiled chunk from text by its first byte alone.
bool IsPrecompiled(const char* bytes, size_t size) { return size > 0 && bytes[0] == LUA_SIGNATURE[0]; }

// nil and the error on top, as Lua's own loaders answer a failed load.
int LoadAnswer(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// loadstring(s [, chunkname])
int LoadString(lua_State* L) {
  size_t size = 0;
  const char* chunk = luaL_checklstring(L, 1, &size);
  const char* chunkName = luaL_optstring(L, 2, chunk);
  return LoadAnswer(L, LoadTextBuffer(L, std::string_view(chunk, size), chunkName));
}

// What load's reader knows of the chunk so far.
struct Pieces {
  bool first = true;
  bool precompiled = false;
};

// Lua's reader for load: each call of the function gives the next piece,
// nil or an empty string the end. Lua decides the chunk's form on the first
// byte of the first piece, so that piece alone is looked at; a precompiled
// one ends the reading there, before Lua sees a byte of it.
const char* ReadPieces(lua_State* L, void* data, size_t* size) {
  Pieces& pieces = *static_cast<Pieces*>(data);
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  // The reserved slot keeps the piece alive while Lua reads it.
  lua_replace(L, 3);
  const char* piece = lua_tolstring(L, 3, size);
  if (std::exchange(pieces.first, false) && IsPrecompiled(piece, *size)) {
    pieces.precompiled = true;
    *size = 0;
    return nullptr;
  }
  return piece;
}

// load(func [, chunkname])
int Load(lua_State* L) {
  const char* chunkName = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);
  Pieces pieces;
  const int status = lua_load(L, ReadPieces, &pieces, chunkName);
  if (status == 0 && pieces.precompiled) {
    // What compiled is the empty chunk the reading left.
    lua_pop(L, 1);
    lua_pushstring(L, kPrecompiledChunkRefused);
    return LoadAnswer(L, LUA_ERRSYNTAX);
  }
  return LoadAnswer(L, status);
}

}  // namespace

int LoadTextBuffer(lua_State* L, std::string_view chunk, const char* chunkName) {
  if (IsPrecompiled(chunk.data(), chunk.size())) {
    lua_pushstring(L, kPrecompiledChunkRefused);
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, chunk.data(), chunk.size(), chunkName);
}

void InstallTextChunkLoaders(lua_State* L) {
  lua_register(L, "loadstring", LoadString);
  lua_register(L, "load", Load);
}

}  // namespace nuvex
