/*
 * Tests how handles and script objects are pushed onto a Lua stack, and how a protected call runs
 * through a call context. The context supplies the state, an optional error handler, an after-call
 * hook with its data, and a slot for a parked native exception. Each test works on the fixture's
 * state L and its Context(). Native bindings wrap their work in CallNative. A C++ exception thrown
 * there becomes a Lua error whose text the script sees. The exception is also parked in the
 * context, so that Call rethrows it once the hook has run.
 */
#include "foundation/lua/lua_call.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/nuvex/swig_object.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using velora::testing::LuaStateTest;

// The hookData value of each RecordHook call, in call order. It is a global because the hook is a
// plain function pointer whose only argument is that integer.
std::vector<uintptr_t> g_hookCalls;

class LuaCallTest : public LuaStateTest {
 protected:
  // The global outlives each test, so every new fixture starts with an empty record.
  LuaCallTest() { g_hookCalls.clear(); }

  // The top value's text, popped.
  std::string PopText() {
    // lua_tostring answers null for a value that is neither a string nor a number. The placeholder
    // turns that case into a failed comparison instead of building a std::string from null.
    std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "(not text)";
    lua_pop(L, 1);
    return text;
  }
};

// Error handler that receives the error value at index 1. It slides the prefix beneath that value
// and joins the two, so an error value of 2 comes back as "handled: 2".
int Prefixing(lua_State* L) {
  lua_pushstring(L, "handled: ");
  lua_insert(L, 1);
  lua_concat(L, 2);
  return 1;
}

void RecordHook(uintptr_t data) { g_hookCalls.push_back(data); }

TEST_F(LuaCallTest, PushesAHandleOfItsOwnStateAndNilForAnyOther) {
  Run("function f() end");
  const LuaFunction own = Global("f");
  // A second, independent state, so the handle made from its f belongs to a state other than L.
  lua_State* other = lua_extras::NewState();
  luaL_dostring(other, "function f() end");
  lua_getglobal(other, "f");
  const LuaFunction foreign(other, -1);
  lua_pop(other, 1);

  zentrix::Push(Context(), own);
  zentrix::Push(Context(), foreign);
  zentrix::Push(Context(), LuaFunction());
  // Each Push leaves exactly one slot, including for the foreign and the empty handle.
  ASSERT_EQ(lua_gettop(L), 3);
  lua_getglobal(L, "f");
  // Raw equality with the global proves the very same function was pushed, not merely a function.
  EXPECT_TRUE(lua_rawequal(L, 1, -1));
  EXPECT_TRUE(lua_isnil(L, 2));
  EXPECT_TRUE(lua_isnil(L, 3));
  lua_close(other);
}

TEST_F(LuaCallTest, PushesNothingWithoutAState) {
  Run("function f() end");
  // A value-initialised context carries no state, so neither push has a stack to write to.
  LuaCallContext empty{};
  zentrix::Push(empty, Global("f"));
  zentrix::Push(empty, zentrix::SwigScriptObject{nullptr, nullptr, false});
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaCallTest, ScriptObjectsGoThroughTheEngineAndNullTypesGiveNil) {
  int native = 0;
  // Only an address to compare against; the test never reads through it.
  auto* type = reinterpret_cast<swig_type_info*>(&native);
  struct Case {
    const char* what;
    zentrix::SwigScriptObject object;
    bool isNil;
  };
  const Case cases[] = {
      {"null type", {nullptr, &native, true}, true},
      {"owned", {type, &native, true}, false},
      {"not owned", {type, &native, false}, false},
  };
  for (const auto& c : cases) {
    zentrix::Push(Context(), c.object);
    ASSERT_EQ(lua_gettop(L), 1) << c.what;
    if (c.isNil) {
      EXPECT_TRUE(lua_isnil(L, -1)) << c.what;
    } else {
      const auto* pushed = static_cast<const nuvex::SwigObject*>(lua_touserdata(L, -1));
      ASSERT_NE(pushed, nullptr) << c.what;
      EXPECT_EQ(pushed->type, type) << c.what;
      EXPECT_EQ(pushed->pointer, &native) << c.what;
      // The pushed record stores the own flag as 1 or 0.
      EXPECT_EQ(pushed->own, c.object.own ? 1 : 0) << c.what;
    }
    // Emptying the stack between cases keeps the single-slot check true for each case.
    lua_settop(L, 0);
  }
}

TEST_F(LuaCallTest, WithoutAStateNothingIsCalled) {
  Run("called = false; function f() called = true end");
  LuaCallContext empty{};
  lua_getglobal(L, "f");
  // With no state, Call answers 0 and leaves the function in its slot uncalled, as the unchanged
  // global shows.
  EXPECT_EQ(zentrix::Call(empty, 0, 0), 0);
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(Eval("called"), "false");
}

TEST_F(LuaCallTest, CallsWithHandlerAndHookAndAnswersTheStatus) {
  Run("function add(a, b) return a + b end; function fail(text) error(text, 0) end");
  struct Case {
    const char* what;
    const char* function;
    bool handler;
    bool hook;
    int status;
    std::vector<std::string> stack;  // above "below" after the call
  };
  const Case cases[] = {
      {"success", "add", false, false, 0, {"5"}},
      {"success with handler and hook", "add", true, true, 0, {"5"}},
      {"failure left for the hook", "fail", false, true, LUA_ERRRUN, {"2"}},
      {"failure through the handler, left for the hook", "fail", true, true, LUA_ERRRUN, {"handled: 2"}},
      {"failure without hook is dropped", "fail", false, false, LUA_ERRRUN, {}},
      {"failure through the handler without hook is dropped", "fail", true, false, LUA_ERRRUN, {}},
  };
  // Counts the cases that set a hook, so the final check expects that many hook calls, each
  // carrying 77.
  int hooked = 0;
  for (const auto& c : cases) {
    Context().errorHandler = c.handler ? Prefixing : nullptr;
    Context().afterCall = c.hook ? RecordHook : nullptr;
    Context().hookData = 77;
    hooked += c.hook ? 1 : 0;
    // A sentinel below the function shows that Call touches nothing beneath its own slots.
    lua_pushstring(L, "below");
    lua_getglobal(L, c.function);
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 3);
    // For "fail", error(text, 0) raises the integer 2 without position info, so the error reads
    // "2" raw and "handled: 2" through the handler. Without a hook the error value is dropped from
    // the stack.
    EXPECT_EQ(zentrix::Call(Context(), 2, 1), c.status) << c.what;
    ASSERT_EQ(lua_gettop(L), 1 + static_cast<int>(c.stack.size())) << c.what << ": the handler never stays";
    // The stack is popped from the top, so the expected values are walked in reverse.
    for (auto at = c.stack.rbegin(); at != c.stack.rend(); ++at) EXPECT_EQ(PopText(), *at) << c.what;
    EXPECT_EQ(PopText(), "below") << c.what;
  }
  EXPECT_EQ(g_hookCalls, std::vector<uintptr_t>(static_cast<size_t>(hooked), 77));
}

// A binding whose native call throws what the script asks for.
int Throwing(lua_State* L) {
  // The kind is read before CallNative, so a missing argument raises its Lua error outside the
  // wrapped call.
  const std::string kind = luaL_checkstring(L, 1);
  zentrix::CallNative(L, [&] {
    if (kind == "runtime") throw std::runtime_error("boom");
    if (kind == "int") throw 42;
  });
  return 0;
}

// A binding whose native call raises a Lua error itself.
int RaisingLuaError(lua_State* L) {
  // luaL_error leaves through CallNative as an ordinary Lua error, which the test below expects to
  // find unparked.
  return zentrix::CallNative(L, [&]() -> int { return luaL_error(L, "from Lua"); });
}

int Answering(lua_State* L) {
  // CallNative hands back the lambda's result, here 42, which the binding then pushes.
  lua_pushinteger(L, zentrix::CallNative(L, [] { return 6 * 7; }));
  return 1;
}

TEST_F(LuaCallTest, ANativeExceptionIsParkedAndRethrownAfterTheCall) {
  lua_register(L, "throwing", Throwing);
  Run("function run(kind) seen = 'none'; throwing(kind) end");
  Context().afterCall = RecordHook;
  Context().errorHandler = Prefixing;

  lua_getglobal(L, "run");
  lua_pushstring(L, "runtime");
  try {
    // Call rethrows the parked runtime_error after the hook, so reaching the next line is the
    // failure.
    zentrix::Call(Context(), 1, 0);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
  // Rethrowing clears the parked exception.
  EXPECT_FALSE(Context().pendingException);
  EXPECT_EQ(g_hookCalls.size(), 1u) << "the hook runs before the exception leaves";

  lua_settop(L, 0);
  lua_getglobal(L, "run");
  lua_pushstring(L, "int");
  // An exception not derived from std::exception is parked and rethrown as its own type too.
  try {
    zentrix::Call(Context(), 1, 0);
    ADD_FAILURE() << "no exception";
  } catch (int value) {
    EXPECT_EQ(value, 42);
  }
}

TEST_F(LuaCallTest, TheScriptSeesTheExceptionsText) {
  lua_register(L, "throwing", Throwing);
  // pcall catches the Lua error raised for each exception. The text is what() for a std::exception
  // and a fixed text for anything else.
  Run("ok1, text1 = pcall(throwing, 'runtime'); ok2, text2 = pcall(throwing, 'int')");
  EXPECT_EQ(Eval("text1"), "boom");
  EXPECT_EQ(Eval("text2"), "Unknown exception");
  // These calls never went through zentrix::Call, so nothing rethrew the parked exception; the
  // test clears it itself.
  Context().pendingException = nullptr;
}

TEST_F(LuaCallTest, LuaErrorsAndResultsPassThroughTheNativeCall) {
  lua_register(L, "raising", RaisingLuaError);
  lua_register(L, "answering", Answering);
  Run("function run() return answering(), raising() end");
  Context().afterCall = RecordHook;  // keeps the error value on the stack
  lua_getglobal(L, "run");
  // answering succeeds first, then raising fails the whole call. luaL_error may add position info,
  // hence the substring search below.
  EXPECT_EQ(zentrix::Call(Context(), 0, 0), LUA_ERRRUN);
  EXPECT_NE(PopText().find("from Lua"), std::string::npos);
  // A Lua error passing through CallNative parks no exception.
  EXPECT_FALSE(Context().pendingException);
  // The binding that returned normally still works after the failed call.
  Run("assert(answering() == 42)");
}

TEST_F(LuaCallTest, AnExceptionLeftFromBeforeIsNotThisCallsFailure) {
  // The stale exception comes from before the call, and the call itself succeeds, so Call must
  // neither rethrow it nor report a failure.
  Context().pendingException = std::make_exception_ptr(std::runtime_error("old"));
  Run("function f() end");
  lua_getglobal(L, "f");
  EXPECT_NO_THROW(EXPECT_EQ(zentrix::Call(Context(), 0, 0), 0));
}

}  // namespace
