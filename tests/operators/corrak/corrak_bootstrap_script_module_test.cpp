// "corrak_bootstrap_svc" as the edition's scripts use it.
#include "operators/corrak/swig/corrak_bootstrap_script_module.h"

#include <gtest/gtest.h>

#include "operators/corrak/corrak_http_client.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace velora::testing {
namespace {

class CorrakScriptTest : public UiDispatcherTest {
 protected:
  // Each test gets a fresh device root and a Lua state with the corrak_bootstrap_svc module
  // registered.
  void SetUp() override {
    UiDispatcherTest::SetUp();
    luaopen_corrak_bootstrap_svc(script_.L);
    // Drops whatever luaopen left on the stack, so each script starts on an empty one.
    lua_settop(script_.L, 0);
  }
  void TearDown() override {
    // The script is closed before the client instance is released, so the objects the script made
    // are gone first.
    script_.Close();
    Velora::Services::HTTP::CCorrakHTTPClient::ReleaseInstance();
    UiDispatcherTest::TearDown();
  }

  TempDeviceRoot device_;
  LuaScript script_;
};

TEST_F(CorrakScriptTest, TheStatusConstantsHaveTheirValues) {
  const char* const names[] = {"Idle",
                               "Connecting",
                               "Connected",
                               "SendingRequest",
                               "Redirect",
                               "ReceiveResponse",
                               "Closed",
                               "Unknown",
                               "Error",
                               "Completed",
                               "Disconnected"};
  // The eleven names are listed in value order, so each name's index is the value its constant
  // must have.
  for (int value = 0; value < 11; ++value) {
    EXPECT_EQ(script_.Eval(std::string("CorrakBootstrapStatus_") + names[value]), std::to_string(value))
        << names[value];
  }
}

TEST_F(CorrakScriptTest, AScriptMakesTheObjectWithOrWithoutALogChannel) {
  // Covers both constructor forms: without an argument, and with nil as the log channel.
  script_.Run("a = CCorrakBootstrap() b = CCorrakBootstrap(nil)");
  EXPECT_EQ(script_.Eval("a:GetStatus()"), "0");
  EXPECT_EQ(script_.Eval("b:GetMEID()"), "");
  // The doubled backslashes pass through both C++ and Lua escaping as single ones; a file that is
  // not there is never updated.
  EXPECT_EQ(script_.Eval("a:IsUpdated('\\\\no\\\\such\\\\file')"), "false");
  // Objects made either way report the same redirect address.
  EXPECT_EQ(script_.Eval("a:GetRedirectURL()"), script_.Eval("b:GetRedirectURL()"));
  // The events take a script's listeners.
  script_.Run("a.OnStatus:Connect(function(status) end) a.OnCompletion:Connect(function(text) end)");
}

struct ScriptErrorCase {
  const char* name;
  const char* code;
  const char* message;
};

void PrintTo(const ScriptErrorCase& c, std::ostream* out) { *out << c.name; }

class CorrakScriptErrorTest : public CorrakScriptTest, public ::testing::WithParamInterface<ScriptErrorCase> {};

TEST_P(CorrakScriptErrorTest, MisuseRaisesTheBindingsMessage) {
  script_.Run("a = CCorrakBootstrap()");
  // The raised message only has to contain the expected text.
  EXPECT_NE(script_.Failure(GetParam().code).find(GetParam().message), std::string::npos);
}

// CCorrakBootstrap(a) passes a bootstrap where a log channel belongs. a.GetStatus() calls a method
// with a dot, so the method gets no object.
INSTANTIATE_TEST_SUITE_P(
    Misuse, CorrakScriptErrorTest,
    ::testing::Values(ScriptErrorCase{"AssigningAnEvent", "a.OnStatus = 1", "This variable is immutable"},
                      ScriptErrorCase{"AssigningTheOtherEvent", "a.OnCompletion = 1", "This variable is immutable"},
                      ScriptErrorCase{"ALogChannelThatIsNot", "CCorrakBootstrap(a)", "Invalid argument 1"},
                      ScriptErrorCase{"AMethodWithoutItsObject", "a.GetStatus()", "Invalid argument 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velora::testing
