/*
 * Covers the LuaCallContext that lua_extras::NewState attaches to a Lua state and
 * lua_getawesomedata returns. The tests check its initial fields, how coroutines share it, its
 * absence on plain luaL_newstate states and its lifetime across lua_close. They also check how
 * NewState and the state's allocator behave under failures injected by FailAllocationAfter.
 */
#include "platform/lua/call_context.h"

#include <gtest/gtest.h>

#include "platform/lua/fast_alloc.h"

namespace {

// Counts its live copies, so a test can tell when the last one is destroyed.
struct Tracked {
  // Counts constructions and copies minus destructions, so 0 means every copy is gone.
  static inline int live = 0;
  Tracked() { ++live; }
  Tracked(const Tracked&) { ++live; }
  ~Tracked() { --live; }
};

class CallContextTest : public ::testing::Test {
 protected:
  // Turns injected failures off and resets the count, so one test's setting cannot reach the next.
  ~CallContextTest() override {
    lua_extras::FailAllocationAfter(0);
    Tracked::live = 0;
  }
};

TEST_F(CallContextTest, NewStateCarriesAnEmptyContextOfItsOwn) {
  lua_State* L = lua_extras::NewState();
  ASSERT_NE(L, nullptr);
  const LuaCallContext* context = lua_getawesomedata(L);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->state, L);
  EXPECT_EQ(context->errorHandler, nullptr);
  EXPECT_EQ(context->afterCall, nullptr);
  EXPECT_EQ(context->hookData, 0u);
  EXPECT_FALSE(context->pendingException);

  lua_State* other = lua_extras::NewState();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(lua_getawesomedata(other), context);
  EXPECT_EQ(lua_getawesomedata(other)->state, other);
  lua_close(other);
  lua_close(L);
}

TEST_F(CallContextTest, CoroutinesShareTheMainStatesContext) {
  lua_State* L = lua_extras::NewState();
  ASSERT_NE(L, nullptr);
  lua_State* coroutine = lua_newthread(L);
  lua_State* nested = lua_newthread(coroutine);
  ASSERT_NE(coroutine, L);
  EXPECT_EQ(lua_getawesomedata(coroutine), lua_getawesomedata(L));
  EXPECT_EQ(lua_getawesomedata(nested), lua_getawesomedata(L));
  // The context of a nested coroutine names the main state, not the thread it was created from.
  EXPECT_EQ(lua_getawesomedata(nested)->state, L);
  lua_close(L);
}

TEST_F(CallContextTest, StateMadeWithoutContextHasNone) {
  lua_State* L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(lua_getawesomedata(L), nullptr);
  lua_close(L);
}

TEST_F(CallContextTest, LookupLeavesTheStackAsItWas) {
  lua_State* L = lua_extras::NewState();
  lua_State* foreign = luaL_newstate();
  ASSERT_NE(L, nullptr);
  ASSERT_NE(foreign, nullptr);
  // The lookup runs on a state with a context and on one without; either way the two pushed values
  // stay on top.
  for (lua_State* state : {L, foreign}) {
    lua_pushinteger(state, 7);
    lua_pushstring(state, "top");
    lua_getawesomedata(state);
    EXPECT_EQ(lua_gettop(state), 2);
    EXPECT_STREQ(lua_tostring(state, -1), "top");
    EXPECT_EQ(lua_tointeger(state, -2), 7);
  }
  lua_close(foreign);
  lua_close(L);
}

TEST_F(CallContextTest, CloseReleasesThePendingException) {
  lua_State* L = lua_extras::NewState();
  ASSERT_NE(L, nullptr);
  // The temporary Tracked is destroyed at once, so a live count of 1 means the exception holds the
  // only copy.
  lua_getawesomedata(L)->pendingException = std::make_exception_ptr(Tracked{});
  ASSERT_EQ(Tracked::live, 1);
  lua_close(L);
  EXPECT_EQ(Tracked::live, 0);
}

// Bindings' finalisers run during lua_close too and may still reach the context.
TEST_F(CallContextTest, ContextOutlivesFinalisersOfLaterObjects) {
  // Only a captureless lambda converts to a lua_CFunction, so the result is passed back through a
  // static.
  static int liveDuringFinaliser;
  liveDuringFinaliser = -1;
  lua_State* L = lua_extras::NewState();
  ASSERT_NE(L, nullptr);
  lua_getawesomedata(L)->pendingException = std::make_exception_ptr(Tracked{});
  lua_newuserdata(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, [](lua_State* state) {
    // -2 would mean the context was already gone. Tracked::live shows whether the pending
    // exception still exists at that moment.
    liveDuringFinaliser = lua_getawesomedata(state) != nullptr ? Tracked::live : -2;
    return 0;
  });
  lua_setfield(L, -2, "__gc");
  // The userdata, created after the context, gets a __gc finaliser that lua_close runs.
  lua_setmetatable(L, -2);
  lua_close(L);
  EXPECT_EQ(liveDuringFinaliser, 1);
  EXPECT_EQ(Tracked::live, 0);
}

TEST_F(CallContextTest, ScriptRunningOutOfMemoryFailsAndTheStateLivesOn) {
  lua_State* L = lua_extras::NewState();
  ASSERT_NE(L, nullptr);
  const char* script = "local t = {} for i = 1, 1000 do t[i] = {} end return #t";
  ASSERT_EQ(luaL_loadstring(L, script), 0);
  // The 100th allocation fails once. The script's 1000 tables need more allocations than that, and
  // later allocations succeed again.
  lua_extras::FailAllocationAfter(100);
  EXPECT_EQ(lua_pcall(L, 0, 1, 0), LUA_ERRMEM);
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  lua_pop(L, 1);

  ASSERT_EQ(luaL_loadstring(L, script), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tointeger(L, -1), 1000);
  EXPECT_EQ(lua_getawesomedata(L)->state, L);
  lua_close(L);
}

// The collector shrinks stacks and buffers wherever it runs, also outside any
// protected call, where a failure would end the process.
TEST_F(CallContextTest, StatesAllocatorNeverFailsAShrink) {
  lua_State* L = lua_extras::NewState();
  ASSERT_NE(L, nullptr);
  void* data = nullptr;
  const lua_Alloc allocate = lua_getallocf(L, &data);
  // Under Lua's allocator convention, a null block with new size 64 is a fresh allocation.
  void* block = allocate(data, nullptr, 0, 64);
  ASSERT_NE(block, nullptr);

  lua_extras::FailAllocationAfter(1);
  // With the next allocation set to fail, shrinking 64 to 16 still returns the same block.
  EXPECT_EQ(allocate(data, block, 64, 16), block);
  lua_extras::FailAllocationAfter(1);
  // Growing fails and answers null. The size-0 call then frees the block and answers null, as
  // lua_Alloc requires.
  EXPECT_EQ(allocate(data, block, 16, 128), nullptr);
  EXPECT_EQ(allocate(data, block, 16, 0), nullptr);
  lua_close(L);
}

TEST_F(CallContextTest, NewStateAnswersNullWhenItsFirstAllocationFails) {
  lua_extras::FailAllocationAfter(1);
  EXPECT_EQ(lua_extras::NewState(), nullptr);
}

// Every allocation of the set-up may be the one that fails: the answer is then
// null (not an aborted process, not a state without context).
TEST_F(CallContextTest, NewStateAnswersNullOrACompleteStateWhereverMemoryRunsOut) {
  constexpr uint64_t kBeyondSetUp = 200;
  int failures = 0;
  // Makes each allocation from the 1st to the 200th fail in turn. Failures are switched off right
  // after NewState, so closing the state is unaffected.
  for (uint64_t nth = 1; nth <= kBeyondSetUp; ++nth) {
    lua_extras::FailAllocationAfter(nth);
    lua_State* L = lua_extras::NewState();
    lua_extras::FailAllocationAfter(0);
    if (L == nullptr) {
      ++failures;
      EXPECT_LT(nth, kBeyondSetUp) << "the set-up needs fewer allocations than that";
      continue;
    }
    const LuaCallContext* context = lua_getawesomedata(L);
    ASSERT_NE(context, nullptr) << "allocation " << nth;
    EXPECT_EQ(context->state, L) << "allocation " << nth;
    lua_close(L);
  }
  // More than one failure point shows that the set-up makes several allocations and that each of
  // them is covered.
  EXPECT_GT(failures, 1);
}

}  // namespace
