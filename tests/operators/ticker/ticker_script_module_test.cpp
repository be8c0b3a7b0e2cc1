// "RSSReader_svc" as the home screen's script uses it.
#include "operators/ticker/swig/ticker_script_module.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/operators/ticker/ticker_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

// Loads the ticker module into the test's Lua state and clears the stack it leaves.
class TickerScriptTest : public velora::testing::TickerTest {
 protected:
  void SetUp() override {
    TickerTest::SetUp();
    luaopen_RSSReader_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  void TearDown() override {
    script_.Close();
    TickerTest::TearDown();
  }

  velora::testing::LuaScript script_;
};

// Every reader offers Init, Start, Stop and Launch, and refuses to have its switch or its event
// replaced; each is collected before the next is made.
TEST_F(TickerScriptTest, EachSourceHasTheSameFace) {
  for (const char* reader : {"RSSReader_API_KSTL", "RSSReader_API_KWL", "RSSReader_Registry"}) {
    script_.Run(std::string("r = ") + reader + "()");
    for (const char* member : {"Init", "Start", "Stop", "Launch"}) {
      EXPECT_EQ(script_.Eval(std::string("type(r.") + member + ")"), "function") << reader << " " << member;
    }
    EXPECT_EQ(script_.Failure("r.EnableRSS = 1"), "This variable is immutable") << reader;
    EXPECT_EQ(script_.Failure("r.onMessageInfoChange = 1"), "This variable is immutable") << reader;
    script_.Run("r = nil collectgarbage()");
  }
  // The item type has no global constructor.
  EXPECT_EQ(script_.Eval("RSSInfo"), "nil") << "the item has no constructor";
}

// SetValue writes EnableOnHomeScreen to the settings key, and GetValue reads the setting again, so
// a change made outside the script shows through.
TEST_F(TickerScriptTest, TheSwitchIsTheSettingOnTheHomeScreen) {
  script_.Run("r = RSSReader_Registry() r.EnableRSS:SetValue(true)");
  DWORD stored = 0;
  ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, u"EnableOnHomeScreen", &stored), S_OK);
  EXPECT_EQ(stored, 1u);
  SetSetting(u"EnableOnHomeScreen", 0);
  EXPECT_EQ(script_.Eval("r.EnableRSS:GetValue()"), "false");
}

// The listener is handed the item itself: what it changes stays on the object the script keeps,
// and the registry reader's speed reads 0.
TEST_F(TickerScriptTest, AListenerGetsTheItemAndMayChangeIt) {
  SetSettingText(u"Title", u"Hello ");
  SetSettingText(u"Description", u"world");
  script_.Run(R"(
    r = RSSReader_Registry()
    r.onMessageInfoChange:Connect(function(info)
      heard = info.strDescription .. "|" .. info.nScrollSpeed
      info.IsRed = 7
      info.strTitle = "changed"
      item = info
    end)
    r:Init()
    r:Start()
  )");
  // Setting "Id" after Start makes the reader refresh and call the Lua listener.
  SetSetting(u"Id", 1);
  WaitForReportsSoFar();
  PumpWaiting();
  EXPECT_EQ(script_.Eval("heard"), "Hello world|0");
  EXPECT_EQ(script_.Eval("item.IsRed"), "7");
  EXPECT_EQ(script_.Eval("item.strTitle"), "changed");
}

}  // namespace
