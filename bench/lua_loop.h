// The measured loop of the binding benchmarks: a Lua state set up by the
// caller, a chunk that returns the function to time, and one call of it per
// iteration. The function runs a loop of accesses of its own, so the
// protected call around it is a small, equal part of both sides measured.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "lua.hpp"

namespace velora::bench {

void RunLuaLoop(benchmark::State& state, const std::function<void(lua_State*)>& open, const char* chunk,
                int accessesPerCall);

}  // namespace velora::bench
