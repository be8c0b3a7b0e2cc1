// The main window's activation and settings rows: what coming forward does to
// the task bar, the display and the input panel, and what the settings
// changes tell the scripts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/display.h"
#include "platform/ce/windows/windows.h"
#include "platform/shell/activation.h"
#include "platform/shell/input_panel.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using velora::testing::ShellTest;
namespace Messages = Velora::WindowMessages;

// Records only the kTaskBarRefresh messages sent to the task bar window that the fixture creates.
std::vector<UINT> g_taskBarGot;

LRESULT TaskBarProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == Messages::kTaskBarRefresh) g_taskBarGot.push_back(message);
  return 0;
}

// Reads the orientation with CDS_TEST so that the display is not changed; the call's result is
// ignored, so a failed query reads as 0, which is DMDO_0.
DWORD Orientation() {
  DEVMODEW mode{};
  mode.dmSize = kDevModeSize;
  mode.dmFields = DM_DISPLAYORIENTATION;
  ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
  return mode.dmDisplayOrientation;
}

void Turn(DWORD orientation) {
  DEVMODEW mode{};
  mode.dmSize = kDevModeSize;
  mode.dmFields = DM_DISPLAYORIENTATION;
  mode.dmDisplayOrientation = orientation;
  ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
}

class WindowActivationTest : public ShellTest {
 protected:
  // The task bar window is created before Start() so the shell can find it by class. The list is
  // cleared after Start() so that only later refreshes count, and the signals are connected after
  // Start().
  void SetUp() override {
    WNDCLASSW taskBar{};
    taskBar.lpfnWndProc = &TaskBarProc;
    taskBar.lpszClassName = Messages::kTaskBarClass;
    ASSERT_NE(RegisterClassW(&taskBar), 0);
    taskBar_ = CreateWindowExW(0, Messages::kTaskBarClass, u"", 0, 0, 0, 480, 26, nullptr, nullptr, nullptr, nullptr);
    Start();
    g_taskBarGot.clear();
    App().OnSipPanelChanged.Connect(this, &WindowActivationTest::OnSip);
    App().OnOrientationChanged.Connect(this, &WindowActivationTest::OnTurned);
  }
  void TearDown() override {
    DestroyWindow(taskBar_);
    UnregisterClassW(Messages::kTaskBarClass, nullptr);
  }

  // Each input-panel signal is stored in arrival order, and turned_ counts orientation signals.
  void OnSip(bool shown) { sip_.push_back(shown); }
  void OnTurned() { ++turned_; }
  // Writes EnableLandscape into the store as "true" or "false" with Lifetime_Permanent, which the
  // activation and setting-change handlers consult.
  void Landscape(bool enabled) {
    App().GetStore()->SetStringValue(
        Velora::Services::Lifetime_Permanent, u"EnableLandscape", enabled ? u"true" : u"false");
  }

  HWND taskBar_ = nullptr;
  std::vector<bool> sip_;
  int turned_ = 0;
};

// Activation hides the task bar, turns a DMDO_90 display back to DMDO_0 and sets m_activationTimer
// to 0x11223344 at once; the single task bar refresh arrives only after one loop pass.
TEST_F(WindowActivationTest, ComingForwardHidesTheTaskBarTurnsUprightAndArmsTheTimer) {
  Turn(DMDO_90);
  ASSERT_TRUE(SetForegroundWindow(window_));
  EXPECT_TRUE(shell::TaskBarHidden());
  EXPECT_EQ(Orientation(), DMDO_0);
  EXPECT_EQ(Velora::GetShellState().m_activationTimer, 0x11223344u);
  RunLoopOnce();
  EXPECT_EQ(g_taskBarGot, std::vector<UINT>{Messages::kTaskBarRefresh});
}

TEST_F(WindowActivationTest, WithLandscapeTheDisplayKeepsItsTurnOnActivation) {
  Landscape(true);
  Turn(DMDO_270);
  ASSERT_TRUE(SetForegroundWindow(window_));
  EXPECT_EQ(Orientation(), DMDO_270);
}

// Activation needs both a seen device lock and a nonzero wParam. The flags are reset for each
// case, and after the last case, which activates, lockSeen has been cleared again.
TEST_F(WindowActivationTest, NcActivateActivatesOnlyAfterTheDeviceLock) {
  struct Case {
    uint8_t lockSeen;
    WPARAM wParam;
    bool activated;
  };
  for (const Case& c : {Case{0, 1, false}, Case{1, 0, false}, Case{1, 1, true}}) {
    Velora::GetShellState().m_activeFlags = {};
    Velora::GetShellState().m_activeFlags.lockSeen = c.lockSeen;
    SendMessageW(window_, WM_NCACTIVATE, c.wParam, 0);
    EXPECT_EQ(Velora::GetShellState().m_activeFlags.active, c.activated ? 1 : 0) << int(c.lockSeen) << c.wParam;
    EXPECT_EQ(App().GetVisibility(), c.activated) << int(c.lockSeen) << c.wParam;
  }
  EXPECT_EQ(Velora::GetShellState().m_activeFlags.lockSeen, 0);
}

// The first SPI_SETSIPINFO arrives while another window is in front and yields no signal; the two
// later ones arrive while the shell is in front and give true and then false.
TEST_F(WindowActivationTest, TheInputPanelsChangeReachesTheScriptsOnlyWhileTheShellIsInFront) {
  SipShowIM(SIPF_ON);
  SendMessageW(window_, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  ASSERT_TRUE(SetForegroundWindow(window_));
  SendMessageW(window_, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  SipShowIM(SIPF_OFF);
  SendMessageW(window_, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  EXPECT_EQ(sip_, (std::vector<bool>{true, false}));
}

// Setting change 0x3002 raises OnOrientationChanged only after EnableLandscape is "true"; before
// that turned_ stays 0.
TEST_F(WindowActivationTest, ATurnOfTheDisplayReachesTheScriptsOnlyWithLandscape) {
  SendMessageW(window_, WM_SETTINGCHANGE, 0x3002, 0);
  EXPECT_EQ(turned_, 0);
  Landscape(true);
  SendMessageW(window_, WM_SETTINGCHANGE, 0x3002, 0);
  EXPECT_EQ(turned_, 1);
}

// Without landscape, a turn that arrives while the shell is in front is undone back to DMDO_0.
TEST_F(WindowActivationTest, ATurnedDisplayIsTurnedBackWhileTheShellIsInFront) {
  ASSERT_TRUE(SetForegroundWindow(window_));
  Turn(DMDO_90);
  SendMessageW(window_, WM_SETTINGCHANGE, 0x3002, 0);
  EXPECT_EQ(Orientation(), DMDO_0);
}

// The panel was on when the shell was minimised and was switched off elsewhere, so bringing the
// shell forward switches it on again.
TEST_F(WindowActivationTest, TheInputPanelComesBackAsTheShellLeftIt) {
  ASSERT_TRUE(SetForegroundWindow(window_));
  SipShowIM(SIPF_ON);
  SendMessageW(window_, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  ShowWindow(window_, SW_MINIMIZE);
  SipShowIM(SIPF_OFF);
  ASSERT_TRUE(SetForegroundWindow(window_));
  SIPINFO sip{};
  sip.cbSize = kSipInfoSize;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETSIPINFO, 0, &sip, 0));
  EXPECT_EQ(sip.fdwFlags & SIPF_ON, SIPF_ON);
}

}  // namespace
