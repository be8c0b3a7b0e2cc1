// The core module's cost against the raw Lua C API: "NumberUtilities_GetDigit"
// through the module against a hand-written C function calling the same
// native function, and an attribute read of the navigation against a
// hand-bound userdata whose __index calls the same getter. Goal: at most 1.3
// times the hand-written binding.

#include <benchmark/benchmark.h>

#include <cstring>

#include "application/pages/navigation.h"
#include "application/swig/core_module.h"
#include "bench/lua_loop.h"
#include "bench/ratio_reporter.h"
#include "foundation/lua/lua_values.h"
#include "services/common/number/number_utilities.h"
#include "swig/runtime/binding_types.h"

namespace {

// luaL_newmetatable registers this name in the registry, and luaL_checkudata in RawIndex checks
// the userdata against it.
constexpr char kRawMetatable[] = "bench.RawNavigation";

// Arguments 1 and 2 are read as 32-bit integers and one result is pushed; for kDigit's call
// f(123456, 3), that is GetDigit(123456, 3).
int RawGetDigit(lua_State* L) {
  zentrix::PushInteger(L, Velora::Services::NumberUtilities::GetDigit(zentrix::ToInt32(L, 1), zentrix::ToInt32(L, 2)));
  return 1;
}

// luaL_checkudata raises a Lua error unless argument 1 is userdata with this metatable. Only the
// key TabVisibility is answered; any other key, including a non-string one for which lua_tostring
// gives null, yields nil.
int RawIndex(lua_State* L) {
  auto* navigation = *static_cast<Velora::Navigation**>(luaL_checkudata(L, 1, kRawMetatable));
  const char* key = lua_tostring(L, 2);
  if (key != nullptr && std::strcmp(key, "TabVisibility") == 0) {
    lua_pushboolean(L, navigation->GetTabVisibility() ? 1 : 0);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

// The metatable is popped after __index is set, keeping the stack balanced. The userdata holds
// only a pointer, so the navigation must outlive the state.
void OpenRaw(lua_State* L, Velora::Navigation* navigation) {
  lua_pushcfunction(L, RawGetDigit);
  lua_setglobal(L, "NumberUtilities_GetDigit");
  luaL_newmetatable(L, kRawMetatable);
  lua_pushcfunction(L, RawIndex);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  *static_cast<Velora::Navigation**>(lua_newuserdata(L, sizeof(Velora::Navigation*))) = navigation;
  luaL_getmetatable(L, kRawMetatable);
  lua_setmetatable(L, -2);
  lua_setglobal(L, "nav");
}

void OpenModule(lua_State* L, Velora::Navigation* navigation) {
  luaopen_core(L);
  // Both openers bind the global nav, so the same chunk runs against either binding.
  velora::swig::PushReference(L, navigation);
  lua_setglobal(L, "nav");
}

// Each chunk returns a function making 100 calls or reads, and copies the global into a local
// first, so the global lookup is not timed per call.
constexpr char kDigit[] =
    "return function() local f, d = NumberUtilities_GetDigit for i = 1, 100 do d = f(123456, 3) end end";
constexpr char kRead[] = "return function() local n, v = nav for i = 1, 100 do v = n.TabVisibility end end";

void Run(benchmark::State& state, void (*open)(lua_State*, Velora::Navigation*), const char* chunk) {
  // The navigation lives on Run's stack for the whole loop, which covers the pointer held by
  // either binding.
  Velora::Navigation navigation;
  velora::bench::RunLuaLoop(
      state, [&](lua_State* L) { open(L, &navigation); }, chunk, 100);
}

void ModuleDigit(benchmark::State& state) { Run(state, OpenModule, kDigit); }
void RawDigit(benchmark::State& state) { Run(state, OpenRaw, kDigit); }
void ModuleRead(benchmark::State& state) { Run(state, OpenModule, kRead); }
void RawRead(benchmark::State& state) { Run(state, OpenRaw, kRead); }

BENCHMARK(ModuleDigit);
BENCHMARK(RawDigit);
BENCHMARK(ModuleRead);
BENCHMARK(RawRead);

}  // namespace

int main(int argc, char** argv) {
  return velora::bench::RunWithRatios(argc,
                                      argv,
                                      {
                                          {"GetDigit / raw C function", "ModuleDigit", "RawDigit", 1.3},
                                          {"Navigation attribute read / hand-bound", "ModuleRead", "RawRead", 1.3},
                                      });
}
