#include "platform/nuvex/script_io_library.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/nuvex/script_paths.h"

// Lua's own functions are replaced, not wrapped: through the debug library a
// script reaches a wrapper's upvalues and would call the original with a host
// path. So the handles are made here the way Lua 5.1's io library makes them:
// a FILE* in a userdata with the "FILE*" metatable, made while the running
// function's environment is the library's (it holds the close function and
// the default input and output), so that the handle's methods, io.close,
// io.read and io.write treat them as their own.

namespace nuvex {
namespace {

// The io library's environment slots of the default files.
constexpr int kDefaultInput = 1;
constexpr int kDefaultOutput = 2;

FILE* OpenDeviceFile(std::string_view name, const char* mode) {
  const auto host = MapScriptPath(name);
  if (!host) {
    errno = kRefusedPathError;
    return nullptr;
  }
  return std::fopen(host->c_str(), mode);
}

// Pushes a handle on the file named by argument 1; when the file cannot be
// opened the handle is a closed one, errno says why and the answer is false.
// The userdata comes first, so that a failed allocation leaves no FILE* open.
bool PushOpened(lua_State* L, const char* mode) {
  size_t size = 0;
  const char* name = lua_tolstring(L, 1, &size);
  auto** handle = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
  *handle = nullptr;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  lua_setmetatable(L, -2);
  *handle = OpenDeviceFile(std::string_view(name, size), mode);
  return *handle != nullptr;
}

void PushOpenedOrRaise(lua_State* L, const char* mode) {
  if (PushOpened(L, mode)) return;
  const int error = errno;
  lua_pushfstring(L, "%s: %s", lua_tostring(L, 1), std::strerror(error));
  luaL_argerror(L, 1, lua_tostring(L, -1));
}

int Open(lua_State* L) {
  luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  if (PushOpened(L, mode)) return 1;
  const int error = errno;
  return PushFileResult(L, false, lua_tostring(L, 1), error);
}

// The handle's own iterator, file:lines(); for a named file it closes the
// file at its end, as io.lines does: the iterator's second upvalue says so.
int Lines(lua_State* L) {
  const bool named = !lua_isnoneornil(L, 1);
  if (named) {
    luaL_checkstring(L, 1);
    PushOpenedOrRaise(L, "r");
  } else {
    lua_rawgeti(L, LUA_ENVIRONINDEX, kDefaultInput);
  }
  lua_getfield(L, -1, "lines");
  lua_insert(L, -2);
  lua_call(L, 1, 1);
  if (named) {
    lua_pushboolean(L, 1);
    lua_setupvalue(L, -2, 2);
  }
  return 1;
}

// With a name, opens the file and makes it the default; with a handle, makes
// that the default. Answers the default.
int DefaultFile(lua_State* L, int slot, const char* mode) {
  if (!lua_isnoneornil(L, 1)) {
    if (lua_isstring(L, 1)) {
      PushOpenedOrRaise(L, mode);
    } else {
      if (*static_cast<FILE**>(luaL_checkudata(L, 1, LUA_FILEHANDLE)) == nullptr) {
        luaL_error(L, "attempt to use a closed file");
      }
      lua_pushvalue(L, 1);
    }
    lua_rawseti(L, LUA_ENVIRONINDEX, slot);
  }
  lua_rawgeti(L, LUA_ENVIRONINDEX, slot);
  return 1;
}

int Input(lua_State* L) { return DefaultFile(L, kDefaultInput, "r"); }

int Output(lua_State* L) { return DefaultFile(L, kDefaultOutput, "w"); }

constexpr luaL_Reg kFunctions[] = {{"open", Open}, {"lines", Lines}, {"input", Input}, {"output", Output}};

}  // namespace

void InstallDeviceIo(lua_State* L) {
  lua_getglobal(L, LUA_IOLIBNAME);
  lua_getfield(L, -1, "open");
  lua_getfenv(L, -1);
  for (const luaL_Reg& function : kFunctions) {
    lua_pushcfunction(L, function.func);
    lua_pushvalue(L, -2);
    lua_setfenv(L, -2);
    lua_setfield(L, -4, function.name);
  }
  lua_pop(L, 3);
}

}  // namespace nuvex
