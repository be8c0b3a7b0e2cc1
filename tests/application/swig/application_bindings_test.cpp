// What the application object's script members do beyond what a script can
// see: keys handed to the engine and the log line of the input panel.
#include <string>

#include <gtest/gtest.h>

#include "foundation/log/log_level.h"
#include "tests/support/application/shell_fixture.h"

namespace {

class ApplicationBindingsTest : public velora::testing::ShellTest {
 protected:
  void SetUp() override {
    Start();
    AddProbe();
  }
};

struct ScriptKeyCase {
  const char* name;
  const char* call;
  const char* events;
};

class ScriptKeyTest : public ApplicationBindingsTest, public ::testing::WithParamInterface<ScriptKeyCase> {};

// The first argument is the event, the second the key, mapped as hardware
// keys are; the third is not used; nothing reaches the engine with input off.
TEST_P(ScriptKeyTest, AKeyReachesTheEngineAsTheNativeEntryMapsIt) {
  RunLua(GetParam().call);
  EXPECT_EQ(Events(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptKeyTest,
    ::testing::Values(ScriptKeyCase{"Down", "_application:ProcessKey(1, 13, 99, false)", "key 1 13;"},
                      ScriptKeyCase{"UpMapped", "_application:ProcessKey(2, 91, 0, true)", "key 2 224;"},
                      ScriptKeyCase{"InputOff",
                                    "_application:AllowInputProcessing(false) _application:ProcessKey(1, 13, 0, false)",
                                    ""},
                      ScriptKeyCase{"InputOnAgain",
                                    "_application:AllowInputProcessing(false) _application:AllowInputProcessing(true) "
                                    "_application:ProcessKey(1, 13, 0, false)",
                                    "key 1 13;"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationBindingsTest, TheInputPanelOnlyLeavesALogLine) {
  RunLua("_application:ShowInputPanel(InputPanel_Keyboard)");
  EXPECT_TRUE(log_->ContainsAt(Velora::Log::Level::kInfo,
                               "Application: SIP is currently disabled in Velora, so not displaying it."));
  RunLua("_application:HideInputPanel(InputPanel_Keyboard)");
  EXPECT_FALSE(log_->Mentions("Hide"));
}

}  // namespace
