/*
 * Tests LuaFunction handles, which can hold any Lua value, not only a function. Handles on
 * raw-equal values share one LuaObjectRecord in an object table. The record holds a registry
 * reference that keeps the value alive. The last handle to leave a record frees both the record
 * and its reference. Copies and assignments move handles between records, and closing the state
 * empties every handle. The fixture registers a global keep so a script can make handles inside
 * whatever thread it runs in.
 */
#include "foundation/lua/lua_function.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/lua/lua_object_table.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using velora::testing::LuaStateTest;

class LuaFunctionTest : public LuaStateTest {
 protected:
  // The handles a script's keep(value) made, in the state (or coroutine) it
  // ran in.
  static inline std::vector<std::unique_ptr<LuaFunction>> kept;

  LuaFunctionTest() {
    kept.clear();
    // The lambda captures nothing, so it converts to a lua_CFunction. It builds the handle in the
    // calling thread from the argument at index 1.
    lua_register(L, "keep", [](lua_State* state) {
      kept.push_back(std::make_unique<LuaFunction>(state, 1));
      return 0;
    });
  }
  // The derived destructor runs before the base fixture's, so the kept handles are released while
  // their state is still in the base.
  ~LuaFunctionTest() override { kept.clear(); }

  // Whether the registry slot still holds the record's value.
  bool RegistryHolds(int reference, const char* global) {
    // Pushes the value behind the reference, then the global, and compares them raw before popping
    // both.
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    lua_getglobal(L, global);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
  }

  // Calls the handle's function and answers its number.
  double CallForNumber(const LuaFunction& handle) {
    EXPECT_TRUE(handle.Push());
    // On a failed call the error message is reported, and the error value is what gets read and
    // popped below.
    if (lua_pcall(L, 0, 1, 0) != 0) ADD_FAILURE() << lua_tostring(L, -1);
    const double result = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return result;
  }
};

TEST_F(LuaFunctionTest, HandlesOnOneFunctionShareOneRecord) {
  Run("function f() return 7 end");
  auto first = std::make_unique<LuaFunction>(Global("f"));
  auto second = std::make_unique<LuaFunction>(Global("f"));
  LuaObjectRecord* record = first->GetRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(second->GetRecord(), record);
  EXPECT_EQ(record->type, LUA_TFUNCTION);
  EXPECT_EQ(record->state, L);
  // Two handles on one value make one table entry, not two.
  EXPECT_EQ(ObjectTableEntries(), 1);
  const int reference = record->reference;
  EXPECT_TRUE(RegistryHolds(reference, "f"));

  first.reset();
  EXPECT_TRUE(second->IsAlive());
  EXPECT_EQ(ObjectTableEntries(), 1);
  // Once the global is cleared and collected, only the record's registry reference keeps the
  // function.
  Run("f = nil; collectgarbage()");
  EXPECT_EQ(CallForNumber(*second), 7) << "the handle keeps the function alive";

  second.reset();
  EXPECT_EQ(ObjectTableEntries(), 0);
  lua_newtable(L);
  // luaL_ref reuses freed references first, so getting the same number back shows the last handle
  // unref'd its slot.
  EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), reference) << "the freed reference is the next one handed out";
}

TEST_F(LuaFunctionTest, ValuesShareARecordWhenRawEqual) {
  // 'te'..'xt' builds a string equal to 'text', and 10/2 yields 5. Both pairs are therefore
  // raw-equal to their partners, while the two tables are distinct objects.
  Run("a = 'text'; b = 'te' .. 'xt'; t = {}; u = {}; n = 5; m = 10 / 2");
  struct Case {
    const char* first;
    const char* second;
    bool shared;
  };
  const Case cases[] = {
      {"a", "b", true},   // strings by value
      {"n", "m", true},   // numbers by value
      {"t", "t", true},   // one table
      {"t", "u", false},  // two tables, however alike
      {"a", "t", false},
  };
  for (const auto& c : cases) {
    const LuaFunction first = Global(c.first);
    const LuaFunction second = Global(c.second);
    EXPECT_EQ(first.GetRecord() == second.GetRecord(), c.shared) << c.first << " and " << c.second;
  }
  // Every handle leaves at the end of its loop pass, so no entry remains.
  EXPECT_EQ(ObjectTableEntries(), 0);
}

TEST_F(LuaFunctionTest, NilAndNaNGiveEmptyHandlesThatPushNothing) {
  // Raw equality fails for NaN against itself, and nil holds no object. The test expects empty
  // handles for both.
  const char* values[] = {"nil", "0/0"};
  for (const char* value : values) {
    Run(std::string("v = ") + value);
    const LuaFunction handle = Global("v");
    EXPECT_TRUE(handle.IsEmpty()) << value;
    EXPECT_FALSE(handle.IsAlive()) << value;
    EXPECT_EQ(handle.GetType(), LUA_TNONE) << value;
    EXPECT_FALSE(handle.Push()) << value;
    EXPECT_FALSE(handle.Push(L)) << value;
    EXPECT_EQ(lua_gettop(L), 0) << value;
  }
  EXPECT_EQ(ObjectTableEntries(), 0);
}

TEST_F(LuaFunctionTest, MakingAHandleLeavesTheStackAsItWas) {
  Run("function f() end");
  lua_pushinteger(L, 1);
  lua_getglobal(L, "f");
  lua_pushinteger(L, 3);
  // The index -2 and the absolute index 2 name the same slot, so both handles share one record.
  const LuaFunction made(L, -2);
  const LuaFunction found(L, 2);
  EXPECT_EQ(made.GetRecord(), found.GetRecord());
  EXPECT_EQ(lua_gettop(L), 3);
  EXPECT_EQ(lua_tointeger(L, 1), 1);
  EXPECT_TRUE(lua_isfunction(L, 2));
  EXPECT_EQ(lua_tointeger(L, 3), 3);
}

TEST_F(LuaFunctionTest, ARegistryEntryThatIsNoTableIsReplaced) {
  lua_pushinteger(L, 5);
  // Puts a number where the object table is looked up, to show that making a handle still works.
  lua_setfield(L, LUA_REGISTRYINDEX, LuaObjectTable::kRegistryKey);
  Run("function f() return 1 end");
  const LuaFunction handle = Global("f");
  EXPECT_TRUE(handle.IsAlive());
  EXPECT_EQ(ObjectTableEntries(), 1);
}

TEST_F(LuaFunctionTest, CopiesAndAssignmentsJoinAndLeaveRecords) {
  Run("function f() return 1 end; function g() return 2 end");
  LuaFunction f = Global("f");
  LuaFunction g = Global("g");
  LuaObjectRecord* fRecord = f.GetRecord();

  LuaFunction copy(f);
  EXPECT_EQ(copy.GetRecord(), fRecord);

  LuaFunction assigned;
  assigned = g;
  EXPECT_EQ(assigned.GetRecord(), g.GetRecord());

  g = f;  // g's record keeps `assigned`
  EXPECT_EQ(g.GetRecord(), fRecord);
  // f's record holds f, copy and g, while g's record holds only assigned, giving two entries.
  EXPECT_EQ(ObjectTableEntries(), 2);

  assigned = f;  // the last handle on g's function leaves it
  EXPECT_EQ(ObjectTableEntries(), 1);

  const LuaFunction& same = f;
  f = same;  // its own record: nothing is released on the way
  // copy leaves f's record for an empty one.
  copy = LuaFunction();
  g.Release();
  // Assigning an empty handle drops assigned's hold on f's record, leaving f as its only member.
  assigned = copy;
  EXPECT_TRUE(f.IsAlive());
  EXPECT_EQ(CallForNumber(f), 1);
  f.Release();
  EXPECT_TRUE(f.IsEmpty());
  EXPECT_EQ(ObjectTableEntries(), 0);
}

TEST_F(LuaFunctionTest, HandlesLeaveTheListInAnyOrder) {
  Run("function f() return 3 end");
  const LuaFunction first = Global("f");
  // Released middle, last and first: each unlink must keep the rest reachable.
  auto a = std::make_unique<LuaFunction>(first);
  auto b = std::make_unique<LuaFunction>(first);
  auto c = std::make_unique<LuaFunction>(first);
  b.reset();
  c.reset();
  // Joins while a is still on the record, so releasing a next unlinks a handle that has a
  // follower.
  const LuaFunction d(first);
  a.reset();
  EXPECT_EQ(ObjectTableEntries(), 1);
  EXPECT_EQ(CallForNumber(d), 3);
}

TEST_F(LuaFunctionTest, HandlesOutliveTheirClosedState) {
  Run("function f() end");
  auto handle = std::make_unique<LuaFunction>(Global("f"));
  const LuaFunction copy(*handle);
  // Closing the state empties every handle, including copies. Copying an empty handle stays empty,
  // and the reset below runs with no state left.
  Close();
  EXPECT_TRUE(handle->IsEmpty());
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_FALSE(copy.Push());
  const LuaFunction copyAfterClose(copy);
  EXPECT_TRUE(copyAfterClose.IsEmpty());
  handle.reset();
}

TEST_F(LuaFunctionTest, AHandleMadeInACoroutineSurvivesIt) {
  Run("co = coroutine.create(function() keep(function() return 11 end) end)\n"
      "assert(coroutine.resume(co))\n"
      "co = nil\n"
      "collectgarbage()\n"
      "collectgarbage()");
  ASSERT_EQ(kept.size(), 1u);
  const LuaFunction& handle = *kept[0];
  // The handle keeps the main state, so it outlives the coroutine that has been collected.
  EXPECT_EQ(handle.GetState(), L) << "the main state, not the dead coroutine";
  EXPECT_EQ(CallForNumber(handle), 11);
}

TEST_F(LuaFunctionTest, PushesOntoTheStateItsCoroutinesButNoOtherState) {
  Run("function f() end");
  const LuaFunction handle = Global("f");
  lua_State* coroutine = lua_newthread(L);
  // A coroutine shares L's registry, so the handle can push there.
  EXPECT_TRUE(handle.Push(coroutine));
  lua_getglobal(coroutine, "f");
  EXPECT_TRUE(lua_rawequal(coroutine, -1, -2));

  lua_State* other = lua_extras::NewState();
  // An unrelated state has its own registry, so the push fails and leaves its stack untouched.
  EXPECT_FALSE(handle.Push(other));
  EXPECT_EQ(lua_gettop(other), 0);
  lua_close(other);
}

}  // namespace
