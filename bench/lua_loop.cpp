/*
 * Runs the chunk once, then calls the function it left on the stack each iteration, copying it
 * first because lua_call pops it.
 */
#include "bench/lua_loop.h"

#include "platform/lua/call_context.h"

namespace velora::bench {

void RunLuaLoop(benchmark::State& state, const std::function<void(lua_State*)>& open, const char* chunk,
                int accessesPerCall) {
  lua_State* L = lua_extras::NewState();
  luaL_openlibs(L);
  open(L);
  luaL_dostring(L, chunk);
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    lua_call(L, 0, 0);
  }
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * accessesPerCall);
}

}  // namespace velora::bench
