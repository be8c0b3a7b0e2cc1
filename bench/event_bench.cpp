// Firing an event: to native listeners against boost::signals2 with the same
// listeners (1, 8 and 64 of them), where ours must be at least 3 times
// faster; and to one Lua listener against a bare lua_pcall of the same
// function with the same argument, at most 1.3 times slower.

// With the sanitizers, GCC 12 takes boost::signals2's slot group key (an
// empty boost::optional) for uninitialised; the pragma must come before any
// header, as the warning points into the standard library's headers. Clang
// has no such warning.
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "foundation/events/event.h"
#include "foundation/lua/lua_function.h"
#include "platform/lua/call_context.h"

namespace {

// The trivial work of every native listener.
struct Counter {
  int64_t total = 0;
  void Add(int value) { total += value; }
};

void NativeEvent(benchmark::State& state) {
  std::vector<Counter> counters(static_cast<size_t>(state.range(0)));
  zentrix::event<void(int)> event;
  for (auto& counter : counters) event.Connect(&counter, &Counter::Add);
  int value = 0;
  for (auto _ : state) event.Fire(++value & 7);
  benchmark::DoNotOptimize(counters.data());
}

void NativeSignals2(benchmark::State& state) {
  std::vector<Counter> counters(static_cast<size_t>(state.range(0)));
  boost::signals2::signal<void(int)> signal;
  for (auto& counter : counters) signal.connect([&counter](int v) { counter.Add(v); });
  int value = 0;
  for (auto _ : state) signal(++value & 7);
  benchmark::DoNotOptimize(counters.data());
}

constexpr char kListener[] = "sink = 0; function listener(n) sink = sink + n end";

void LuaThroughEvent(benchmark::State& state) {
  lua_State* L = lua_extras::NewState();
  luaL_dostring(L, kListener);
  {
    zentrix::event<void(int)> event;
    lua_getglobal(L, "listener");
    event.Connect(LuaFunction(L, -1));
    lua_pop(L, 1);
    for (auto _ : state) event.Fire(1);
  }
  lua_close(L);
}

void LuaBarePcall(benchmark::State& state) {
  lua_State* L = lua_extras::NewState();
  luaL_dostring(L, kListener);
  lua_getglobal(L, "listener");
  const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    lua_pushnumber(L, 1);
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
  }
  lua_close(L);
}

BENCHMARK(NativeEvent)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(NativeSignals2)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(LuaThroughEvent);
BENCHMARK(LuaBarePcall);

std::vector<velora::bench::Ratio> Ratios() {
  std::vector<velora::bench::Ratio> ratios;
  for (const char* listeners : {"1", "8", "64"}) {
    const std::string n(listeners);
    // "At least 3 times faster" is at most a third of the time.
    ratios.push_back({"fire to " + n + " native: event / signals2", "NativeEvent/" + n, "NativeSignals2/" + n, 0.33});
  }
  ratios.push_back({"Lua listener: event / bare lua_pcall", "LuaThroughEvent", "LuaBarePcall", 1.3});
  return ratios;
}

}  // namespace

int main(int argc, char** argv) { return velora::bench::RunWithRatios(argc, argv, Ratios()); }
