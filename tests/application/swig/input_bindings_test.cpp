// Wheel events as a script's handler of the navigator's wheel sees them:
// every field read and written, the movement cut to 16 bits.
#include <string>

#include <gtest/gtest.h>

#include "application/app/application.h"
#include "tests/support/application/shell_fixture.h"

namespace {

// One case: the field the handler writes, the Lua expression it assigns, and the text Eval returns
// when that field is read back.
struct WheelFieldCase {
  const char* field;
  const char* written;
  const char* readBack;
};

// The fixture serves both the parameterized cases and the plain TEST_F below.
class WheelFieldTest : public velora::testing::ShellTest, public ::testing::WithParamInterface<WheelFieldCase> {
 protected:
  void SetUp() override { Start(); }
};

TEST_P(WheelFieldTest, AHandlerReadsBackWhatItWrote) {
  // The handler writes and then reads the field within the same call, so seen holds what the
  // binding stored, after any narrowing.
  RunLua(std::string("seen = nil _application.Navigator.OnWheel:Connect(function(wheel) wheel.") + GetParam().field +
         " = " + GetParam().written + " seen = wheel." + GetParam().field + " end)");
  Velora::Services::Navigator::WheelEvent wheel;
  wheel.totalMovement = 12;
  App().GetNavigator().OnWheel.Fire(wheel);
  EXPECT_EQ(Eval("seen"), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WheelFieldTest,
    ::testing::Values(WheelFieldCase{"totalMovement", "70000", "4464"}, WheelFieldCase{"totalMovement", "-1", "65535"},
                      WheelFieldCase{"totalMovement", "65535", "65535"},
                      WheelFieldCase{"direction", "WheelDirection_CounterClockwise", "1"},
                      WheelFieldCase{"speed", "-3", "-3"}, WheelFieldCase{"startPosition", "70000", "70000"},
                      WheelFieldCase{"currentPosition", "5", "5"}),
    [](const auto& info) { return std::string(info.param.field) + "_" + std::to_string(info.index); });

TEST_F(WheelFieldTest, AHandlerReadsTheFieldsItWasGiven) {
  RunLua("seen = nil _application.Navigator.OnWheel:Connect(function(wheel) seen = wheel.totalMovement end)");
  Velora::Services::Navigator::WheelEvent wheel;
  // 0x12345 is 74565; its low 16 bits, 0x2345, are 9029, the value the handler reads.
  wheel.totalMovement = 0x12345;
  App().GetNavigator().OnWheel.Fire(wheel);
  EXPECT_EQ(Eval("seen"), "9029");
}

}  // namespace
