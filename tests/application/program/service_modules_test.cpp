// Every service module the program links, opened into one Lua state after
// the core module as a movie's scripts may open them: modules link their
// types by native name, so two native types under one name would let one
// module's objects pass for the other's.
#include "application/program/service_modules.h"

#include <gtest/gtest.h>

#include "application/swig/core_module.h"
#include "platform/lua/call_context.h"
#include "swig/runtime/binding_module.h"

namespace {

TEST(ServiceModulesTest, EveryModuleOpensBesideTheOthersAndNoNativeNameIsTwoTypes) {
  lua_State* L = lua_extras::NewState();
  ASSERT_NE(L, nullptr);
  luaopen_core(L);
  int opened = 0;
  for (const Velora::ServiceModule& module : Velora::Program::ServiceModules()) {
    if (module.open == nullptr) continue;
    lua_pushcfunction(L, module.open);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0) << module.name << ": " << lua_tostring(L, -1);
    lua_settop(L, 0);
    ++opened;
  }
  lua_close(L);
  EXPECT_GT(opened, 0);
  EXPECT_EQ(velora::swig::TypeNameCollisions(), std::vector<std::string>{});
}

}  // namespace
