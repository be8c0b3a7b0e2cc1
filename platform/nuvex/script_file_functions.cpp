#include "platform/nuvex/script_file_functions.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/ce/text.h"
#include "platform/nuvex/lua_load_file.h"
#include "platform/nuvex/script_paths.h"

namespace nuvex {
namespace {

std::string_view CheckName(lua_State* L, int index) {
  size_t size = 0;
  const char* name = luaL_checklstring(L, index, &size);
  return std::string_view(name, size);
}

int Remove(lua_State* L) {
  const auto host = MapScriptPath(CheckName(L, 1));
  if (!host) return PushFileResult(L, false, lua_tostring(L, 1), kRefusedPathError);
  const bool removed = std::remove(host->c_str()) == 0;
  const int error = errno;
  return PushFileResult(L, removed, lua_tostring(L, 1), error);
}

// Like Lua's, the message names the first path whichever of the two failed.
int Rename(lua_State* L) {
  const auto from = MapScriptPath(CheckName(L, 1));
  const auto to = MapScriptPath(CheckName(L, 2));
  if (!from || !to) return PushFileResult(L, false, lua_tostring(L, 1), kRefusedPathError);
  const bool renamed = std::rename(from->c_str(), to->c_str()) == 0;
  const int error = errno;
  return PushFileResult(L, renamed, lua_tostring(L, 1), error);
}

// Pushes the compiled chunk, or the reason it cannot be had.
bool LoadNamedFile(lua_State* L) {
  return LuaLoadFile(L, ce::Utf8ToUtf16(CheckName(L, 1)).c_str(), ChunkForms::TextOnly);
}

int LoadFile(lua_State* L) {
  if (LoadNamedFile(L)) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int DoFile(lua_State* L) {
  const int top = lua_gettop(L);
  if (!LoadNamedFile(L)) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - top;
}

constexpr luaL_Reg kOsFunctions[] = {{"remove", Remove}, {"rename", Rename}};
constexpr luaL_Reg kBaseFunctions[] = {{"loadfile", LoadFile}, {"dofile", DoFile}};

}  // namespace

void InstallDeviceFileFunctions(lua_State* L) {
  lua_getglobal(L, LUA_OSLIBNAME);
  for (const luaL_Reg& function : kOsFunctions) {
    lua_pushcfunction(L, function.func);
    lua_setfield(L, -2, function.name);
  }
  lua_pop(L, 1);
  for (const luaL_Reg& function : kBaseFunctions) lua_register(L, function.name, function.func);
}

}  // namespace nuvex
