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

  void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }
};

}  // namespace velora::testing
