// The start-up bench's baseline: the least a program that runs Lua does. It
// starts, makes a Lua 5.1 state with the standard libraries, runs a trivial
// chunk, says so on standard error and exits.
#include <cstdio>

#include "lua.hpp"

int main() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const int status = luaL_dostring(L, "return 6 * 7");
  std::fprintf(stderr, "bare Lua start: %d\n", status == 0 ? static_cast<int>(lua_tointeger(L, -1)) : -1);
  lua_close(L);
  return status;
}
