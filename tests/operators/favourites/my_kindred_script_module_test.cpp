// "MyKindred_manager_svc" as the edition's carousel page uses it.
#include "operators/favourites/swig/my_kindred_script_module.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/time/clock.h"
#include "tests/operators/favourites/favourites_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

class MyKindredScriptTest : public velora::testing::FavouritesTest {
 protected:
  // The base fixture is set up first, then the module is loaded. Clearing the stack means every
  // Run and Eval starts from an empty Lua stack, whatever luaopen left on it.
  void SetUp() override {
    FavouritesTest::SetUp();
    luaopen_MyKindred_manager_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  // The script is closed before the base teardown, so the carousels the script made are ended
  // while the fixture is still in place.
  void TearDown() override {
    script_.Close();
    FavouritesTest::TearDown();
  }

  velora::testing::LuaScript script_;
};

TEST_F(MyKindredScriptTest, TheActionsHaveTheirValues) {
  const char* const names[] = {"Zorb4_MOP_ADD",
                               "Zorb4_MOP_OPEN",
                               "Zorb4_MOP_CALL",
                               "Zorb4_MOP_SMS",
                               "Zorb4_MOP_MMS",
                               "Zorb4_MOP_EMAIL",
                               "Zorb4_MOP_ACTLOG",
                               "Zorb4_MOP_EDIT",
                               "Zorb4_MOP_REPLACE",
                               "Zorb4_MOP_FAVORITE",
                               "Zorb4_MOP_SETTINGS"};
  // Eleven action names, checked to hold 0 to 10 in the order listed: ADD is 0 and SETTINGS is 10.
  // The value 11 is therefore no action, and it gives an empty action text in ActionCommandLine.
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(script_.Eval(names[i]), std::to_string(i)) << names[i];
}

// -1.5 gives -1 and 2.75 gives 2, so the cut goes toward zero. A value just under an integer may
// land on it, as 511.99998 gives 512, or below it, as 255.99998 gives 255.
TEST_F(MyKindredScriptTest, ToIntegerTruncatesThroughSinglePrecision) {
  script_.Run("carousel = ZeqMyKindred()");
  const struct {
    const char* argument;
    const char* whole;
  } cases[] = {
      {"-1.5", "-1"},
      {"2.75", "2"},
      {"511.99998", "512"},
      {"255.99998", "255"},
      {"0", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(script_.Eval(std::string("carousel:ToInteger(") + c.argument + ")"), c.whole) << c.argument;
  }
}

// The fake clock starts at 1000 ms, so the first read is 1000. After 70000 more the clock is at
// 71000, and 71000 - 65536 = 5464. After 30000 more it is at 101000, and 101000 - 65536 = 35464.
// That is above 32767, so it reads as 35464 - 65536 = -30072: only the low 16 bits are kept, read
// as signed.
TEST_F(MyKindredScriptTest, TheTickCountWrapsEvery65536Milliseconds) {
  ce::FakeClock clock(1000);
  script_.Run("carousel = ZeqMyKindred(); first = carousel:GetTickCount()");
  clock.Advance(70000);
  script_.Run("second = carousel:GetTickCount()");
  EXPECT_EQ(script_.Eval("first"), "1000");
  EXPECT_EQ(script_.Eval("second"), "5464");
  clock.Advance(30000);
  EXPECT_EQ(script_.Eval("carousel:GetTickCount()"), "-30072");
}

// Radii 10 and 5 about the centre (100, 50). At 180 degrees x is 100 + 10 = 110. At 90 degrees y
// is 50 - 5 = 45, compared within 0.02 because the result is not exact. Arguments that are not
// numbers give 0 rather than a script error.
TEST_F(MyKindredScriptTest, TheEllipsePlacesACardInScriptNumbers) {
  script_.Run("e = Ellipse(10, 5); e:SetCenter(100, 50)");
  EXPECT_EQ(script_.Eval("e:GetPosX(180)"), "110");
  EXPECT_EQ(script_.Eval("math.abs(e:GetPosY(90) - 45) < 0.02"), "true");
  EXPECT_EQ(script_.Eval("Ellipse('x', {}):GetPosX(180)"), "0");
}

// The connected function gets the context first, then the event's value, giving "ctx,1".
TEST_F(MyKindredScriptTest, AFunctionConnectedWithAContextHearsItAndOne) {
  script_.Run(
      "carousel = ZeqMyKindred(); heard = nil\n"
      "carousel.OnTimeDateFmtUpdate:Connect(function(ctx, n) heard = ctx .. ',' .. n end, 'ctx')");
  // Changing the time format in the nls overrides is what fires OnTimeDateFmtUpdate.
  SetText(u"nls\\overrides", u"STFmt", u"HH:mm");
  for (int i = 0; i < 100 && script_.Eval("heard") == "nil"; ++i) Pump(1);
  EXPECT_EQ(script_.Eval("heard"), "ctx,1");
  // Assigning to an event field fails with the module's own message. Calling with a dot and an
  // Ellipse as self fails on argument 1.
  EXPECT_EQ(script_.Failure("carousel.OnZorb4Update = 1"), "This variable is immutable");
  EXPECT_EQ(script_.Failure("carousel.GetContactName(Ellipse(1, 1), 0)"), "Invalid argument 1");
}

TEST_F(MyKindredScriptTest, ACardsActionStartsTheProgram) {
  SetNumber(Velora::Operators::Names::kFavouritesKey, u"MinimizeTimerCount", 5);
  SetText(SlotKey(4), u"Name", u"Ann");
  // The position 1.5 is used as 1, which shows slot 4, hence "-open 4" below.
  script_.Run("carousel = ZeqMyKindred(); carousel:NotifyZorb4Service(1.5, Zorb4_MOP_CALL)");
  EXPECT_EQ(script_.Eval("carousel:GetContactName(1)"), "Ann");
  EXPECT_EQ(Starts(), std::vector<std::string>{"exec \\Windows\\velora-favourites.exe\t-open 4 -mop:Call"});
}

}  // namespace
