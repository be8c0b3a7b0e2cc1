// Script listeners of the grouping function and of the header override
// answer by returning a value.
#include "foundation/lists/answering_listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/events/event.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

// One grouping case: the body of each listener in connection order, and the integer the firing is
// expected to leave.
struct GroupCase {
  const char* name;
  std::vector<std::string> listeners;  // bodies of functions (a, b)
  int result;
};

class GroupAnswerTest : public velora::testing::LuaStateTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupAnswerTest, TheLastListenersNumberCountsByItsIntegerPart) {
  zentrix::event<zentrix::detail::GroupSignature> group;
  for (size_t i = 0; i < GetParam().listeners.size(); ++i) {
    const std::string name = "group" + std::to_string(i);
    // Each listener becomes a Lua global named group0, group1 and so on, and is connected in that
    // order.
    Run(name + " = function(a, b) " + GetParam().listeners[i] + " end");
    group.Connect(Global(name.c_str()));
  }
  // The result starts at 7, so a case that expects 0 proves that the answer was actually written.
  int result = 7;
  // The two grouping arguments are empty, and only the out parameter is checked. Per the cases,
  // 2.75 gives 2, and an error, no return or a table gives 0. The last listener decides: "return
  // 1" followed by a failing listener still ends at 0.
  group.Fire({}, {}, out_param<int>(result));
  EXPECT_EQ(result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupAnswerTest,
                         ::testing::Values(GroupCase{"one", {"return 1"}, 1}, GroupCase{"zero", {"return 0"}, 0},
                                           GroupCase{"fraction", {"return 2.75"}, 2},
                                           GroupCase{"failing", {"error('no')"}, 0},
                                           GroupCase{"nothing", {"local x = a"}, 0},
                                           GroupCase{"not_a_number", {"return {}"}, 0},
                                           GroupCase{"last_wins", {"return 1", "return 0"}, 0},
                                           GroupCase{"failing_last", {"return 1", "error('no')"}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One creation case: the body of a Lua function taking handled, and the truth it is expected to
// answer.
struct CanCreateCase {
  const char* name;
  std::string body;  // of function (handled)
  bool result;
};

class CanCreateAnswerTest : public velora::testing::LuaStateTest,
                            public ::testing::WithParamInterface<CanCreateCase> {};

TEST_P(CanCreateAnswerTest, TheReturnedTruthAnswersAndAFailingCallAnswersFalse) {
  zentrix::event<zentrix::detail::CanCreateSignature> canCreate;
  Run("listen = function(handled) " + GetParam().body + " end");
  canCreate.Connect(Global("listen"));
  // The result starts as the opposite of the expected answer, so a firing that writes nothing
  // fails the check.
  bool result = !GetParam().result;
  bool handled = false;
  canCreate.Fire(out_param<bool>(result), out_param<bool>(handled));
  EXPECT_EQ(result, GetParam().result);
}

// In Lua only nil and false are false, so "return 0" answers true, while no return and a raised
// error both answer false.
INSTANTIATE_TEST_SUITE_P(Cases, CanCreateAnswerTest,
                         ::testing::Values(CanCreateCase{"true", "return true", true},
                                           CanCreateCase{"false", "return false", false},
                                           CanCreateCase{"nothing", "local x = handled", false},
                                           CanCreateCase{"truthy_number", "return 0", true},
                                           CanCreateCase{"failing", "error('no')", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
