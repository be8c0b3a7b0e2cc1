#include "application/program/program_globals.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"

namespace {

using ::testing::ElementsAre;
using Velora::Program::GlobalStep;

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

template <int N>
void Build() {
  Calls().push_back("build " + std::to_string(N));
}
template <int N>
void Release() {
  Calls().push_back("release " + std::to_string(N));
}

// Three steps; the second is released before the others.
constexpr GlobalStep kSteps[] = {
    {1, "one", &Build<1>, &Release<1>, false},
    {2, "two", nullptr, &Release<2>, true},
    {3, "three", &Build<3>, &Release<3>, false},
};

TEST(ProgramGlobalsTest, BuiltInOrderReleasedInReverseWithTheFirstOneFirst) {
  Calls().clear();
  ce::DebugOutputCapture output(true);
  Velora::Program::InitialiseGlobals(kSteps);
  EXPECT_THAT(Calls(), ElementsAre("build 1", "build 3"));
  Velora::Program::ReleaseGlobals();
  EXPECT_THAT(Calls(), ElementsAre("build 1", "build 3", "release 2", "release 3", "release 1"));
  EXPECT_EQ(output.Text(),
            u"globals - 1 one\nglobals - 2 two\nglobals - 3 three\n"
            u"globals - exit 2 two\nglobals - exit 3 three\nglobals - exit 1 one\n");
  Velora::Program::ReleaseGlobals();
  EXPECT_EQ(Calls().size(), 5u) << "released once";
}

TEST(ProgramGlobalsTest, TheProgramsStepsAreInThePlatformsOrder) {
  int previous = 0;
  for (const GlobalStep& step : Velora::Program::ProgramGlobals()) {
    EXPECT_GT(step.number, previous) << step.name;
    previous = step.number;
  }
}

}  // namespace
