/*
 * Tests SwigPushNewObject_nuvex, which pushes exactly one value. For a null object that value is
 * nil. Otherwise it is a userdata the size of nuvex::SwigObject, holding the given type, own flag
 * and pointer, with a null owner and a null destroy. The object gets a metatable only when a
 * function is stored in the registry under nuvex::kSwigMetatableInstaller. Each test opens its own
 * state and closes it.
 */
#include "platform/nuvex/swig_object.h"

#include <gtest/gtest.h>

#include "platform/lua/call_context.h"

namespace {

// Stands in for a binding runtime's installer. It gets the new object at stack index 1 and sets a
// table with marked=true as its metatable, so the test can tell this installer ran. It returns no
// values.
int InstallMarker(lua_State* L) {
  lua_newtable(L);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "marked");
  lua_setmetatable(L, 1);
  return 0;
}

class SwigObjectTest : public ::testing::Test {
 protected:
  SwigObjectTest() : L(lua_extras::NewState()) {}
  ~SwigObjectTest() override { lua_close(L); }
  lua_State* L;
};

TEST_F(SwigObjectTest, NullObjectPushesNil) {
  SwigPushNewObject_nuvex(L, nullptr, nullptr, 1);
  EXPECT_TRUE(lua_isnil(L, -1));
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(SwigObjectTest, ObjectUserdataCarriesTypeOwnAndPointer) {
  int native = 0;
  // Any distinct address serves as the type record, because the test only compares it and never
  // reads through it.
  auto* type = reinterpret_cast<swig_type_info*>(&native);
  SwigPushNewObject_nuvex(L, &native, type, 1);
  ASSERT_EQ(lua_type(L, -1), LUA_TUSERDATA);
  EXPECT_EQ(lua_objlen(L, -1), sizeof(nuvex::SwigObject));
  const auto* object = static_cast<const nuvex::SwigObject*>(lua_touserdata(L, -1));
  EXPECT_EQ(object->type, type);
  EXPECT_EQ(object->own, 1);
  EXPECT_EQ(object->pointer, &native);
  EXPECT_EQ(object->owner, nullptr);
  EXPECT_EQ(object->destroy, nullptr);
  EXPECT_FALSE(lua_getmetatable(L, -1)) << "no binding runtime: no metatable";
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(SwigObjectTest, TheRuntimesInstallerGivesTheMetatable) {
  lua_pushcfunction(L, InstallMarker);
  lua_setfield(L, LUA_REGISTRYINDEX, nuvex::kSwigMetatableInstaller);
  int native = 0;
  // A non-null object is wrapped even with a null type and own set to 0.
  SwigPushNewObject_nuvex(L, &native, nullptr, 0);
  // The installer call leaves nothing behind, so only the object stays on the stack.
  EXPECT_EQ(lua_gettop(L), 1);
  ASSERT_TRUE(lua_getmetatable(L, -1));
  lua_getfield(L, -1, "marked");
  EXPECT_TRUE(lua_toboolean(L, -1));
}

}  // namespace
