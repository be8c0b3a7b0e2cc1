/*
 * Checks the program's global step table. InitialiseGlobals runs each step's build in table order,
 * skipping null builds. ReleaseGlobals releases the steps by their turns around the exit handlers
 * registered at run time, tracing every build and exit to debug output. A second release adds
 * nothing. The last test only checks that the program's own table is numbered in strictly rising
 * order.
 */
#include "application/program/program_globals.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/base/exit_handlers.h"
#include "platform/ce/debug_output.h"

namespace {

using ::testing::ElementsAre;
using Velora::Program::ExitTurn;
using Velora::Program::GlobalStep;

// A function-local static, so every template helper appends to one log. The first test clears it
// before use.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// One instantiation per step number or name, so the log shows which step or handler ran.
template <int N>
void Build() {
  Calls().push_back("build " + std::to_string(N));
}
template <int N>
void Release() {
  Calls().push_back("release " + std::to_string(N));
}

template <char Name>
void EndAtRunTime() {
  Calls().push_back(std::string("end ") + Name);
}

// Four steps: the second is released before everything, the fourth right
// after the handlers registered at run time, the others in reverse.
constexpr GlobalStep kSteps[] = {
    {1, "one", &Build<1>, &Release<1>, ExitTurn::kReversed},
    {2, "two", nullptr, &Release<2>, ExitTurn::kFirst},
    {3, "three", &Build<3>, &Release<3>, ExitTurn::kReversed},
    {4, "four", nullptr, &Release<4>, ExitTurn::kEarly},
};

TEST(ProgramGlobalsTest, BuiltInOrderReleasedInTheirTurnsAroundTheHandlersRegisteredAtRunTime) {
  Velora::RunExitHandlers(nullptr);  // none of the program's own
  Calls().clear();
  ce::DebugOutputCapture output(true);
  // Steps 2 and 4 have no build, so only 1 and 3 are built, yet all four are traced.
  Velora::Program::InitialiseGlobals(kSteps);
  EXPECT_THAT(Calls(), ElementsAre("build 1", "build 3"));
  // As owners do when they first build an object that lives until exit.
  Velora::RegisterExitHandler({"a", &EndAtRunTime<'a'>});
  Velora::RegisterExitHandler({"b", &EndAtRunTime<'b'>});
  Velora::Program::ReleaseGlobals();
  // Release order: the kFirst step (2), then run-time handlers newest first (b, a), then the
  // kEarly step (4), then the kReversed steps in reverse table order (3, 1).
  EXPECT_THAT(Calls(),
              ElementsAre("build 1", "build 3", "release 2", "end b", "end a", "release 4", "release 3", "release 1"));
  EXPECT_EQ(output.Text(),
            u"globals - 1 one\nglobals - 2 two\nglobals - 3 three\nglobals - 4 four\n"
            u"globals - exit 2 two\nglobals - exit b\nglobals - exit a\nglobals - exit 4 four\n"
            u"globals - exit 3 three\nglobals - exit 1 one\n");
  // A second release must neither release a step again nor rerun a handler, so the log stays at
  // eight entries.
  Velora::Program::ReleaseGlobals();
  EXPECT_EQ(Calls().size(), 8u) << "released once";
}

TEST(ProgramGlobalsTest, TheProgramsStepsAreInThePlatformsOrder) {
  // Starting at 0 requires the first number to be at least 1 and each one after it to be larger.
  int previous = 0;
  for (const GlobalStep& step : Velora::Program::ProgramGlobals()) {
    EXPECT_GT(step.number, previous) << step.name;
    previous = step.number;
  }
}

}  // namespace
