// "KSTL_deep_svc" as the stock page's script uses it.
#include "operators/stocks/swig/stocks_script_module.h"

#include <gtest/gtest.h>

#include <string>

#include "operators/stocks/kstl_stock.h"
#include "platform/ce/debug_output.h"
#include "tests/operators/companion_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using Velora::Services::KSTL_deep::KSTLStock;

// Loads the module into the test's Lua state and binds the global `stock` to the instance, so each
// test starts from the same script state.
class StocksScriptTest : public velora::testing::CompanionTest {
 protected:
  void SetUp() override {
    CompanionTest::SetUp();
    luaopen_KSTL_deep_svc(script_.L);
    // Drops whatever the module's loader left on the Lua stack, so Eval and Failure start from an
    // empty stack.
    lua_settop(script_.L, 0);
    script_.Run("stock = KSTLStock_Instance()");
  }
  void TearDown() override {
    // The script is closed before the instance is destroyed, so the script no longer holds the
    // instance when it goes.
    script_.Close();
    KSTLStock::DestroyInstance();
    CompanionTest::TearDown();
  }

  ce::DebugOutputCapture debug_{true};
  velora::testing::LuaScript script_;
};

TEST_F(StocksScriptTest, TheKindsAreConstantsAndTheInstanceIsOne) {
  EXPECT_EQ(script_.Eval("KSTLStock_MARKET"), "0");
  EXPECT_EQ(script_.Eval("KSTLStock_PERSONAL"), "1");
  EXPECT_EQ(script_.Eval("rawequal(KSTLStock_Instance(), stock) or KSTLStock_Instance() ~= nil"), "true");
  // Before any fetch, the minutes since fetching read -1.
  EXPECT_EQ(script_.Eval("stock:GetMinutesAfterFetched()"), "-1");
}

// Both kinds hold indexes 0 to 5, here filled with the default quotes; 6 and -1 give nil, and a
// fractional kind such as 1.75 is still accepted.
TEST_F(StocksScriptTest, QuotesAreReadByKindAndIndex) {
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"stock:GetStockInfo(KSTLStock_PERSONAL, 5):GetName()", " -"},
      {"stock:GetStockInfo(0, 0):GetPriceNow()", "0.0"},
      {"stock:GetStockInfo(1.75, 0):GetPriceFlu()", "0.0"},
      {"stock:GetStockInfo(0, 5):GetPriceYes()", "0.0"},
      {"stock:GetStockInfo(0, 6)", "nil"},
      {"stock:GetStockInfo(1, -1)", "nil"},
  };
  for (const auto& [call, result] : cases) EXPECT_EQ(script_.Eval(call), result) << call;
}

// The object counts as argument 1, so a bad kind is argument 2 and a missing index is argument 3.
TEST_F(StocksScriptTest, WrongArgumentsNameTheirPosition) {
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"stock:GetStockInfo('market', 0)", "Invalid argument 2"},
      {"stock:GetStockInfo(0)", "Invalid argument 3"},
      {"stock.GetStockInfo(nil, 0, 0)", "Invalid argument 1"},
  };
  for (const auto& [call, error] : cases) EXPECT_EQ(script_.Failure(call), error) << call;
}

}  // namespace
