// What the application object's script members do beyond what a script can
// see: keys handed to the engine and the log line of the input panel.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/log/log_level.h"
#include "platform/ce/windows/windows.h"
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

BOOL CollectTopLevel(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

HWND TopWindow() {
  std::vector<HWND> windows;
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
  return windows.empty() ? nullptr : windows.front();
}

// A window made later would go on top; the top-most main window stays above
// it, in place, until the flag is cleared.
TEST_F(ApplicationBindingsTest, TopMostKeepsTheMainWindowAboveLaterWindowsInPlace) {
  RECT before{};
  GetWindowRect(window_, &before);
  RunLua("_application.TopMost = true");
  EXPECT_EQ(Eval("_application.TopMost"), "true");
  WNDCLASSW laterClass{};
  laterClass.lpfnWndProc = &DefWindowProcW;
  laterClass.lpszClassName = u"Later";
  ASSERT_NE(RegisterClassW(&laterClass), 0);
  const HWND later = CreateWindowExW(0, u"Later", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(TopWindow(), window_);
  RECT after{};
  GetWindowRect(window_, &after);
  EXPECT_EQ(std::make_tuple(after.left, after.top, after.right, after.bottom),
            std::make_tuple(before.left, before.top, before.right, before.bottom));
  RunLua("_application:SetTopMost(false)");
  EXPECT_EQ(Eval("_application:GetTopMost()"), "false");
  SetForegroundWindow(later);
  EXPECT_EQ(TopWindow(), later);
  DestroyWindow(later);
  UnregisterClassW(u"Later", nullptr);
}

TEST_F(ApplicationBindingsTest, TheInputPanelOnlyLeavesALogLine) {
  RunLua("_application:ShowInputPanel(InputPanel_Keyboard)");
  EXPECT_TRUE(log_->ContainsAt(Velora::Log::Level::kInfo,
                               "Application: SIP is currently disabled in Velora, so not displaying it."));
  RunLua("_application:HideInputPanel(InputPanel_Keyboard)");
  EXPECT_FALSE(log_->Mentions("Hide"));
}

}  // namespace
