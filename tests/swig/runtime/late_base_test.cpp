// A base another module declares, named by its script class: linked in a
// state only when that module was opened there before the deriving one.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/swig/module_fixture.h"

namespace {

using namespace Velora::Test;

struct OrderCase {
  const char* name;
  bool tagsFirst;
  const char* tag;    // Circle().Tag
  const char* tagOf;  // TagOf(Circle()), a wrapper that takes a Tagged: its answer or error
};

class LateBaseTest : public velora::testing::TestModuleState, public ::testing::WithParamInterface<OrderCase> {
 protected:
  static void OpenInOrder(lua_State* L, bool tagsFirst) {
    if (tagsFirst) luaopen_tags(L);
    luaopen_extra(L);
    if (!tagsFirst) luaopen_tags(L);
  }
};

TEST_P(LateBaseTest, TheBaseLinksOnlyWhenItsClassWasOpenFirst) {
  OpenInOrder(L, GetParam().tagsFirst);
  EXPECT_EQ(Eval("Circle().Tag"), GetParam().tag);
  EXPECT_EQ(Eval("select(2, pcall(TagOf, Circle()))"), GetParam().tagOf);
  // The class's own members and its process-wide base answer in both orders.
  EXPECT_EQ(Eval("Circle().Radius .. ' ' .. Circle():Describe()"), "2 base");
}

INSTANTIATE_TEST_SUITE_P(Orders, LateBaseTest,
                         ::testing::Values(OrderCase{"base_module_first", true, "7", "7"},
                                           OrderCase{"base_module_after", false, "nil", "Invalid argument 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The class records are the process's; the link is each state's own.
TEST_F(LateBaseTest, AStateThatLinkedLeavesAnotherStateUnlinked) {
  OpenInOrder(L, true);
  velora::testing::LuaScript other;
  luaopen_test(other.L);
  OpenInOrder(other.L, false);
  EXPECT_EQ(other.Eval("Circle().Tag"), "nil");
  EXPECT_EQ(other.Failure("TagOf(Circle())"), "Invalid argument 1");
  EXPECT_EQ(Eval("TagOf(Circle())"), "7");
}

}  // namespace
