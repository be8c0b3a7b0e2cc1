/*
 * Checks the glue between the movie's Lua state and the engine. LuaLoadFile compiles a script
 * named by device path onto the stack without running it, or leaves an error message in its place.
 * LuaError traces and pops whatever error value is on top, and Debug::AssertFailure traces a
 * formatted message and returns. ScriptErrorHandler, stored in the state's call context, traces an
 * error once with a shortened traceback. A native exception parked in that context by a binding is
 * rethrown to the C++ caller of ProcessKeyEvent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "platform/lua/call_context.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/debug.h"
#include "platform/nuvex/lua_load_file.h"
#include "platform/nuvex/script_errors.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using velora::testing::GlobalText;

class ScriptGlueTest : public velora::testing::HomeMovieTest {
 protected:
  // Scripts go under the host folder behind the device's \Scripts, which is created on first use.
  // The file is written in binary so the source bytes stay as given.
  void WriteScript(const std::string& name, const std::string& source) {
    std::filesystem::create_directories(HostPath("Scripts"));
    std::ofstream(HostPath("Scripts/" + name), std::ios::binary) << source;
  }

  lua_State* L() { return movie_->GetLuaState(); }
};

TEST_F(ScriptGlueTest, LuaLoadFilePushesTheCompiledFileForTheCallerToRun) {
  // _application is nil in this state, so running the chunk yields "hi nil".
  WriteScript("hello.lua", "greeting = 'hi ' .. tostring(_application)");
  const int top = lua_gettop(L());
  // The device path is matched without regard to case: \SCRIPTS\Hello.lua finds Scripts/hello.lua.
  ASSERT_TRUE(nuvex::LuaLoadFile(L(), u"\\SCRIPTS\\Hello.lua"));
  ASSERT_EQ(lua_gettop(L()), top + 1);
  EXPECT_TRUE(lua_isfunction(L(), -1));
  EXPECT_EQ(GlobalText(L(), "greeting"), "nil") << "loaded, not run";
  lua_call(L(), 0, 0);
  EXPECT_EQ(GlobalText(L(), "greeting"), "hi nil");
}

TEST_F(ScriptGlueTest, LuaLoadFileLeavesTheReasonWhenItFails) {
  WriteScript("bad.lua", "x = = 1");
  struct Case {
    const char16_t* path;
    const char* message;
  };
  // Each failure pushes exactly one message. A missing file, a folder and a path climbing above
  // the root all read "cannot open" plus the path as given, while a syntax error carries the chunk
  // name and line. LuaError then traces that same text and pops it, restoring the old top.
  for (const Case& c : {Case{u"\\Scripts\\missing.lua", "cannot open \\Scripts\\missing.lua"},
                        Case{u"\\Scripts", "cannot open \\Scripts"},
                        Case{u"\\..\\registry.db", "cannot open \\..\\registry.db"},
                        Case{u"\\Scripts\\bad.lua", "\\Scripts\\bad.lua:1: unexpected symbol near '='"}}) {
    const int top = lua_gettop(L());
    EXPECT_FALSE(nuvex::LuaLoadFile(L(), c.path));
    ASSERT_EQ(lua_gettop(L()), top + 1);
    EXPECT_EQ(std::string(lua_tostring(L(), -1)), c.message);
    nuvex::LuaError(L());
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(traces_.Texts().back(), c.message);
  }
}

// Only the top value is consumed: the 7 pushed first is still at index 1 after three calls.
// Strings and numbers are traced as text, a table gets a fixed description, and an empty stack
// gives "(no error value)".
TEST_F(ScriptGlueTest, LuaErrorTracesAnyErrorValueAndPopsIt) {
  lua_pushinteger(L(), 7);
  lua_pushstring(L(), "it broke");
  nuvex::LuaError(L());
  lua_newtable(L());
  nuvex::LuaError(L());
  lua_pushnumber(L(), 2.5);
  nuvex::LuaError(L());
  EXPECT_EQ(lua_gettop(L()), 1);
  EXPECT_EQ(lua_tointeger(L(), 1), 7);
  lua_pop(L(), 1);
  nuvex::LuaError(L());
  EXPECT_THAT(traces_.Texts(), ElementsAre("it broke", "(error object is a table value)", "2.5", "(no error value)"));
}

TEST_F(ScriptGlueTest, AssertFailureIsTracedAndReturns) {
  // AssertFailure only traces and returns, so the test goes on past it.
  nuvex::Debug::AssertFailure(u"pHost != NULL", u"nuvex\\ListGenerator.h", 170);
  EXPECT_THAT(traces_.Texts(), ElementsAre("Assertion failed: pHost != NULL, file nuvex\\ListGenerator.h, line 170"));
}

// The handler is pushed at index 1 and passed as lua_pcall's message handler. The text it returns
// is exactly what it traced, with the traceback appended.
TEST_F(ScriptGlueTest, TheCallContextReportsErrorsOfTheProgramsCallsOnceWithTheirStack) {
  LuaCallContext* context = lua_getawesomedata(L());
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->errorHandler, &nuvex::ScriptErrorHandler);
  velora::testing::RunLua(L(), "function outer() inner() end function inner() error('deep') end");
  lua_pushcfunction(L(), context->errorHandler);
  lua_getglobal(L(), "outer");
  ASSERT_NE(lua_pcall(L(), 0, 0, 1), 0);
  const std::string value = lua_tostring(L(), -1);
  lua_pop(L(), 2);
  ASSERT_EQ(traces_.Texts().size(), 1u);
  EXPECT_EQ(traces_.Texts()[0], value) << "the handler answers what it traced";
  EXPECT_THAT(value, StartsWith("[string \""));
  EXPECT_THAT(value, HasSubstr("]:1: deep\nstack traceback:\n\t[C]: in function 'error'\n"));
  EXPECT_THAT(value, HasSubstr("in function 'inner'"));
  // outer is the function pcall called directly, so its traceback line shows a location in angle
  // brackets instead of a name.
  EXPECT_THAT(value, HasSubstr(":1: in function <")) << "outer, called by the program, has no name";
}

TEST_F(ScriptGlueTest, ADeepStackIsCutShort) {
  // dive(100) recurses 100 times before raising, so the stack holds far more frames than the
  // handler keeps.
  velora::testing::RunLua(L(), "function dive(n) if n == 0 then error('bottom') end dive(n - 1) end");
  lua_pushcfunction(L(), nuvex::ScriptErrorHandler);
  lua_getglobal(L(), "dive");
  lua_pushinteger(L(), 100);
  ASSERT_NE(lua_pcall(L(), 1, 0, 1), 0);
  lua_pop(L(), 2);
  ASSERT_EQ(traces_.Texts().size(), 1u);
  const std::string& text = traces_.Texts()[0];
  // One newline ends the error line and twenty each begin a kept frame line. The last one begins
  // the "\t..." that marks the cut, for 22 in all.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 20 + 1);
  EXPECT_THAT(text, ::testing::EndsWith("\n\t..."));
}

// A binding that fails the way the binding runtime does: the native exception
// parked in the call context, a Lua error raised.
int FailingBinding(lua_State* L) {
  // The exception must be parked before lua_error, which does not return.
  lua_getawesomedata(L)->pendingException = std::make_exception_ptr(std::runtime_error("native failure"));
  lua_pushstring(L, "binding failed");
  return lua_error(L);
}

TEST_F(ScriptGlueTest, ANativeExceptionParkedByABindingReachesTheCaller) {
  nuvex::Component& component = Add(*modalDock_);
  // lua_register makes failingBinding a global. The loaded chunk that calls it becomes the clip's
  // OnKey, and the clip table is popped so the stack starts empty.
  lua_register(L(), "failingBinding", FailingBinding);
  component.GetComponentClip()->PushTable();
  luaL_loadstring(L(), "failingBinding()");
  lua_setfield(L(), -2, "OnKey");
  lua_pop(L(), 1);
  // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception.
  EXPECT_THROW(
      {
        try {
          movie_->ProcessKeyEvent(1, 1, false);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "native failure");
          throw;
        }
      },
      std::runtime_error);
  // After the rethrow the context no longer holds the exception, and the Lua stack is back to
  // empty.
  EXPECT_FALSE(lua_getawesomedata(L())->pendingException) << "taken out of the context";
  EXPECT_EQ(lua_gettop(L()), 0);
}

}  // namespace
