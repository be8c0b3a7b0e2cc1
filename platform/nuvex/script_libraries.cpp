#include "platform/nuvex/script_libraries.h"

#include "platform/nuvex/script_file_functions.h"
#include "platform/nuvex/script_io_library.h"
#include "platform/nuvex/text_chunks.h"

namespace nuvex {
namespace {

struct LibraryFunction {
  const char* library;
  const char* name;
};

constexpr LibraryFunction kHostOnly[] = {
    {LUA_OSLIBNAME, "execute"},    // a host shell command
    {LUA_IOLIBNAME, "popen"},      // the same, through a pipe
    {LUA_OSLIBNAME, "exit"},       // would end the shell without its shutdown
    {LUA_OSLIBNAME, "setlocale"},  // would change number formats for every script and the shell
    {LUA_OSLIBNAME, "getenv"},     // the phone has no environment; the host's names host folders
    {LUA_OSLIBNAME, "tmpname"},    // creates a file in the host's temporary folder and names it
    {LUA_IOLIBNAME, "tmpfile"},    // a file in the host's temporary folder
    {LUA_LOADLIBNAME, "loadlib"},  // native code from any host path
};

// Lua's first searcher is package.preload's; the others read host folders
// (package.path, package.cpath) and load native code.
void KeepPreloadSearcherOnly(lua_State* L) {
  lua_getglobal(L, LUA_LOADLIBNAME);
  lua_getfield(L, -1, "loaders");
  for (int searcher = static_cast<int>(lua_objlen(L, -1)); searcher > 1; --searcher) {
    lua_pushnil(L);
    lua_rawseti(L, -2, searcher);
  }
  lua_pop(L, 1);
  for (const char* field : {"path", "cpath"}) {
    lua_pushliteral(L, "");
    lua_setfield(L, -2, field);
  }
  lua_pop(L, 1);
}

}  // namespace

void OpenScriptLibraries(lua_State* L) {
  luaL_openlibs(L);
  for (const LibraryFunction& function : kHostOnly) {
    lua_getglobal(L, function.library);
    lua_pushnil(L);
    lua_setfield(L, -2, function.name);
    lua_pop(L, 1);
  }
  KeepPreloadSearcherOnly(L);
  InstallDeviceIo(L);
  InstallDeviceFileFunctions(L);
  InstallTextChunkLoaders(L);
}

}  // namespace nuvex
