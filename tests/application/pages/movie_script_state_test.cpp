#include <string>

#include <gtest/gtest.h>

#include "application/pages/movie_script_state.h"
#include "platform/lua/call_context.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using velora::testing::ShellTest;

// As every service module opens: globals in, the module name back.
int OpenProbe(lua_State* L) {
  lua_pushboolean(L, 1);
  lua_setglobal(L, "probe_opened");
  lua_pushvalue(L, 1);
  return 1;
}

std::string Evaluate(lua_State* L, const std::string& expression) {
  if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) {
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return "error: " + error;
  }
  std::string value = lua_tostring(L, -1);
  lua_pop(L, 1);
  return value;
}

class RegisterPreloadTest : public ::testing::Test {
 protected:
  RegisterPreloadTest() : L(lua_extras::NewState()) { luaL_openlibs(L); }
  ~RegisterPreloadTest() override { lua_close(L); }
  lua_State* L;
};

TEST_F(RegisterPreloadTest, ARegisteredModuleLoadsOnItsFirstRequire) {
  const int top = lua_gettop(L);
  Velora::RegisterPreload(L, "probe_svc", OpenProbe);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(Evaluate(L, "probe_opened"), "nil");
  EXPECT_EQ(Evaluate(L, "require('probe_svc')"), "probe_svc");
  EXPECT_EQ(Evaluate(L, "probe_opened"), "true");
  // A module not built yet leaves no loader behind, not a null one.
  EXPECT_EQ(Evaluate(L, "type(package.preload.unbuilt_svc)"), "nil");
  EXPECT_EQ(Evaluate(L, "pcall(require, 'unbuilt_svc')"), "false");
}

class PreloadRemovedTest : public RegisterPreloadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PreloadRemovedTest, AStateWithoutPreloadGetsNothingAndSaysNothing) {
  ASSERT_EQ(luaL_dostring(L, GetParam()), 0);
  const int top = lua_gettop(L);
  Velora::RegisterPreload(L, "probe_svc", OpenProbe);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(Evaluate(L, "probe_opened"), "nil");
}

INSTANTIATE_TEST_SUITE_P(Removals, PreloadRemovedTest,
                         ::testing::Values("package.preload = nil", "package = nil", "package.preload = 7",
                                           "package = 'text'"));

class MovieScriptStateTest : public ShellTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(MovieScriptStateTest, TheMainMovieFindsTheApplicationAndTheCoreModule) {
  lua_State* L = Movie().GetLuaState();
  EXPECT_EQ(Evaluate(L, "type(_application)"), "userdata");
  // The binding runtime's globals come with the core module.
  EXPECT_EQ(Evaluate(L, "type(swig_type)"), "function");
  EXPECT_EQ(Evaluate(L, "swig_type(_application)"), "Velora::Application *");
}

TEST_F(MovieScriptStateTest, WithoutPreloadTheApplicationAndCoreModuleAreStillThere) {
  lua_State* L = Movie().GetLuaState();
  ASSERT_EQ(luaL_dostring(L, "package.preload = nil"), 0);
  Velora::InstallScriptModules(L);
  EXPECT_EQ(Evaluate(L, "type(_application)"), "userdata");
  EXPECT_EQ(Evaluate(L, "pcall(require, 'machine_status_svc')"), "false");
}

TEST_F(MovieScriptStateTest, EveryServiceModuleTheProgramNamesIsPreloaded) {
  const Velora::ServiceModule modules[] = {
      {"probe_svc", OpenProbe}, {"unbuilt_svc", nullptr}, {"second_svc", OpenProbe}};
  Velora::SetServiceModules(modules);
  lua_State* L = Movie().GetLuaState();
  Velora::InstallScriptModules(L);
  Velora::SetServiceModules({});
  EXPECT_EQ(Evaluate(L, "type(package.preload.probe_svc)"), "function");
  EXPECT_EQ(Evaluate(L, "require('second_svc')"), "second_svc");
  EXPECT_EQ(Evaluate(L, "probe_opened"), "true");
  // A module not built yet leaves no loader behind, not a null one.
  EXPECT_EQ(Evaluate(L, "type(package.preload.unbuilt_svc)"), "nil");
  EXPECT_EQ(Evaluate(L, "pcall(require, 'unbuilt_svc')"), "false");
}

}  // namespace
