// The cost of the binding layer: a method call, an attribute read and an
// object return through a declared module, each against the same native
// function bound by hand with the raw Lua C API (a userdata holding the
// pointer, a metatable checked on every call). Goal: at most 1.3 times the
// hand-written binding. Both sides convert numbers through the same boundary
// helpers, so only the binding machinery is compared.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/lua_loop.h"
#include "bench/ratio_reporter.h"
#include "swig/runtime/binding_module.h"

namespace {

// Add returns the running total and GetSelf returns the same pointer. The return benchmarks
// therefore measure pushing an existing object, not creating one.
class Widget {
 public:
  int32_t Add(int32_t amount) { return m_total += amount; }
  int32_t GetValue() const { return m_total; }
  Widget* GetSelf() { return this; }

 private:
  int32_t m_total = 0;
};

// The module is built once, on first use, and every bound run opens the same object.
velora::swig::Module& WidgetModule() {
  static velora::swig::Module module = [] {
    velora::swig::Module m("bench_svc");
    m.Class<Widget>("Widget", "Bench::Widget")
        .Constructor<>()
        .Method<&Widget::Add>("Add")
        .Method<&Widget::GetSelf>("GetSelf")
        .Attribute<&Widget::GetValue>("Value");
    return m;
  }();
  return module;
}

// The hand-written binding.
constexpr char kRawMetatable[] = "bench.RawWidget";

// luaL_checkudata raises a Lua error unless the argument is a userdata with this metatable; this
// is the check paid on every raw call.
Widget* CheckRaw(lua_State* L, int index) { return *static_cast<Widget**>(luaL_checkudata(L, index, kRawMetatable)); }

void PushRaw(lua_State* L, Widget* widget) {
  *static_cast<Widget**>(lua_newuserdata(L, sizeof(Widget*))) = widget;
  // Each push makes a new userdata, even for the same Widget, and attaches the metatable that
  // OpenRaw registered.
  luaL_getmetatable(L, kRawMetatable);
  lua_setmetatable(L, -2);
}

int RawAdd(lua_State* L) {
  Widget* widget = CheckRaw(L, 1);
  zentrix::PushInteger(L, widget->Add(zentrix::ToInt32(L, 2)));
  return 1;
}

int RawGetSelf(lua_State* L) {
  PushRaw(L, CheckRaw(L, 1)->GetSelf());
  return 1;
}

// Value is answered directly. Any other key is looked up in the metatable's methods table, so
// w:Add finds RawAdd and an unknown key gives nil.
int RawIndex(lua_State* L) {
  Widget* widget = CheckRaw(L, 1);
  const char* key = lua_tostring(L, 2);
  if (key != nullptr && std::strcmp(key, "Value") == 0) {
    zentrix::PushInteger(L, widget->GetValue());
    return 1;
  }
  // The stack grows by metatable, methods table and key; lua_rawget replaces the key with its
  // value, and returning 1 hands back that top slot.
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "methods");
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  return 1;
}

// The metatable carries __index and the methods table. lua_pop drops it before the widget is
// pushed and stored as the global w.
void OpenRaw(lua_State* L, Widget* widget) {
  luaL_newmetatable(L, kRawMetatable);
  lua_pushcfunction(L, RawIndex);
  lua_setfield(L, -2, "__index");
  lua_newtable(L);
  lua_pushcfunction(L, RawAdd);
  lua_setfield(L, -2, "Add");
  lua_pushcfunction(L, RawGetSelf);
  lua_setfield(L, -2, "GetSelf");
  lua_setfield(L, -2, "methods");
  lua_pop(L, 1);
  PushRaw(L, widget);
  lua_setglobal(L, "w");
}

// Opens the declared module in the state and exposes the same widget as the global w, so both
// sides run identical chunks.
void OpenBound(lua_State* L, Widget* widget) {
  WidgetModule().Open(L);
  velora::swig::PushReference(L, widget);
  lua_setglobal(L, "w");
}

// Each chunk returns a function of 100 operations. Copying global w into a local keeps the global
// lookup out of the measured loop; the 100 matches the count passed to RunLuaLoop.
constexpr char kCall[] = "return function() local w = w for i = 1, 100 do w:Add(1) end end";
constexpr char kRead[] = "return function() local w, v = w for i = 1, 100 do v = w.Value end end";
constexpr char kReturn[] = "return function() local w, o = w for i = 1, 100 do o = w:GetSelf() end end";

void Run(benchmark::State& state, void (*open)(lua_State*, Widget*), const char* chunk) {
  Widget widget;
  // A new Widget is made for each benchmark, so totals from Add do not carry between runs.
  velora::bench::RunLuaLoop(
      state, [&](lua_State* L) { open(L, &widget); }, chunk, 100);
}

void BoundCall(benchmark::State& state) { Run(state, OpenBound, kCall); }
void RawCall(benchmark::State& state) { Run(state, OpenRaw, kCall); }
void BoundRead(benchmark::State& state) { Run(state, OpenBound, kRead); }
void RawRead(benchmark::State& state) { Run(state, OpenRaw, kRead); }
void BoundReturn(benchmark::State& state) { Run(state, OpenBound, kReturn); }
void RawReturn(benchmark::State& state) { Run(state, OpenRaw, kReturn); }

BENCHMARK(BoundCall);
BENCHMARK(RawCall);
BENCHMARK(BoundRead);
BENCHMARK(RawRead);
BENCHMARK(BoundReturn);
BENCHMARK(RawReturn);

}  // namespace

// Each row compares the bound run with the raw run of the same chunk, with a limit of 1.3.
int main(int argc, char** argv) {
  return velora::bench::RunWithRatios(argc,
                                      argv,
                                      {
                                          {"method call / hand-bound", "BoundCall", "RawCall", 1.3},
                                          {"attribute read / hand-bound", "BoundRead", "RawRead", 1.3},
                                          {"object return / hand-bound", "BoundReturn", "RawReturn", 1.3},
                                      });
}
