// A Lua state with the test module opened, and the counters of native
// objects reset.
#pragma once

#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/swig/test_module.h"

namespace velora::testing {

class TestModuleState : public LuaStateTest {
 protected:
  TestModuleState() {
    Velora::Test::Shape::s_destroyed = 0;
    Velora::Test::luaopen_test(L);
  }

  // The error text of a chunk that must fail.
  std::string Failure(const std::string& code) {
    if (luaL_dostring(L, code.c_str()) == 0) return "<no error>";
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<" + std::string(luaL_typename(L, -1)) + ">";
    lua_pop(L, 1);
    return text;
  }

  void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }
};

}  // namespace velora::testing
