/*
 * Tests the shell's start-up through the ShellTest fixture, mostly by seeding the registry or the
 * application store, calling Start() and then checking the window, the engine, the navigator and
 * the shared shell state. A few tests call Velora::InitInstance directly instead, after creating
 * the Application or a window of the shell's class. This lets them observe the early exits, where
 * start-up returns false before any window of its own exists. Home-key registration and the SIM
 * check are driven through their own entry points. Their effects are read back from the registry
 * and the journal.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/app/application.h"
#include "application/shell/shell_state.h"
#include "application/shell/startup.h"
#include "application/window/window_messages.h"
#include "foundation/io/image_file.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/display.h"
#include "platform/ce/windows/windows.h"
#include "platform/navwheel/zeq_nav.h"
#include "platform/nuvex/engine.h"
#include "platform/phone/sim.h"
#include "platform/shell/app_notification.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using Velora::Application;
using Velora::GetShellState;
using velora::testing::ShellTest;

// Settings key read at start-up; the tests write EnableLandscape, DisableLogging and
// EnableCrashDumps under HKEY_CURRENT_USER and HashPaths under HKEY_LOCAL_MACHINE.
constexpr char16_t kSettings[] = u"Software\\Zeq\\Velora";

// Turns the display before Start() so that start-up sees the orientation when it sizes the window.
void SetOrientation(DWORD orientation) {
  DEVMODEW mode{};
  mode.dmSize = kDevModeSize;
  mode.dmFields = DM_DISPLAYORIENTATION;
  mode.dmDisplayOrientation = orientation;
  ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
}

// The rect starts zeroed, so if GetWindowRect fails the reported width and height are 0 rather
// than garbage.
RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

using StartupTest = ShellTest;

// The window starts 52 pixels down and is 480x536, while the viewport has the same size at origin
// 0,0, so the engine draws in window coordinates; the navigator shares the main HWND and the menu
// bar exists once Start() returns.
TEST_F(StartupTest, TheWindowSitsBelowTheStatusBarAndTheViewportFollowsIt) {
  Start();
  const RECT rect = WindowRect(window_);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 52);
  EXPECT_EQ(rect.right - rect.left, 480);
  EXPECT_EQ(rect.bottom - rect.top, 536);
  EXPECT_EQ(App().GetViewport(), (nuvex::Viewport{0, 0, 480, 536}));
  EXPECT_EQ(App().GetHWND(), window_);
  EXPECT_EQ(App().GetNavigator().GetHWND(), window_);
  EXPECT_NE(GetShellState().m_menuBar, nullptr);
}

struct SizeCase {
  // A null setting means no EnableLandscape value is written at all, which differs from writing
  // any string.
  const char16_t* landscapeSetting;  // null: absent
  DWORD orientation;
  LONG width;
  LONG height;
};

class WindowSizeTest : public ShellTest, public ::testing::WithParamInterface<SizeCase> {};

// The landscape size 640x376 is expected only when the value is exactly "true" (the "TRUE" case
// stays portrait) and the display is at DMDO_90 or DMDO_270; DMDO_180 keeps 480x536.
TEST_P(WindowSizeTest, LandscapeNeedsTheSettingAndATurnedDisplay) {
  const SizeCase& c = GetParam();
  if (c.landscapeSetting != nullptr) {
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kSettings, u"EnableLandscape", c.landscapeSetting), S_OK);
  }
  SetOrientation(c.orientation);
  Start();
  const RECT rect = WindowRect(window_);
  EXPECT_EQ(rect.right - rect.left, c.width);
  EXPECT_EQ(rect.bottom - rect.top, c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowSizeTest,
                         ::testing::Values(SizeCase{nullptr, DMDO_90, 480, 536}, SizeCase{u"true", DMDO_0, 480, 536},
                                           SizeCase{u"TRUE", DMDO_90, 480, 536}, SizeCase{u"true", DMDO_90, 640, 376},
                                           SizeCase{u"true", DMDO_270, 640, 376},
                                           SizeCase{u"true", DMDO_180, 480, 536}));

// Start() leaves the main window as the window on whose behalf protected images request their
// rights.
TEST_F(StartupTest, ProtectedPicturesAskForTheirRightsOnBehalfOfTheMainWindow) {
  Start();
  EXPECT_EQ(zentrix::ImageFile::RightsOwnerWindow(), window_);
}

// Start() registers the home key under the window class's name, storing the kHomeKey message as a
// DWORD.
TEST_F(StartupTest, TheHomeKeyIsRegisteredForTheWindowClass) {
  Start();
  DWORD message = 0;
  ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Keybd\\ChangeHomeByPostMessage", u"Velora", &message),
            S_OK);
  EXPECT_EQ(message, Velora::WindowMessages::kHomeKey);
}

// Same key as the registration read above, kept as a constant for the raw Reg* calls below.
constexpr char16_t kHomeKeyRegistrations[] = u"ControlPanel\\Keybd\\ChangeHomeByPostMessage";

// RegistryChangeMark moves on every registry write, so an unchanged mark proves the second call
// wrote nothing once the value already matched.
TEST_F(StartupTest, AHomeKeyRegistrationInPlaceIsNotWrittenAgain) {
  Velora::RegisterHomeKey(u"Velora");
  const ce::RegistryMark before = ce::RegistryChangeMark();
  Velora::RegisterHomeKey(u"Velora");
  EXPECT_EQ(ce::RegistryChangeMark(), before);
}

// Each case plants a wrong value before RegisterHomeKey runs; a wrong type counts as a difference
// even when, as in the REG_BINARY case, the bytes equal kHomeKey.
TEST_F(StartupTest, AHomeKeyRegistrationThatDiffersIsWrittenOver) {
  const DWORD homeKey = Velora::WindowMessages::kHomeKey;
  const DWORD other = 5;
  const std::u16string text = u"102037";
  struct Case {
    const char* what;
    DWORD type;
    const void* data;
    DWORD size;
  };
  const Case cases[] = {
      {"another number", REG_DWORD, &other, sizeof other},
      {"the number as text", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))},
      {"the number's bytes as binary", REG_BINARY, &homeKey, sizeof homeKey},
  };
  // The cases share one registry value, and each one overwrites what the previous call repaired
  // before RegisterHomeKey runs again.
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(
                  HKEY_CURRENT_USER, kHomeKeyRegistrations, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Velora", 0, c.type, static_cast<const BYTE*>(c.data), c.size), ERROR_SUCCESS);
    RegCloseKey(key);
    Velora::RegisterHomeKey(u"Velora");
    DWORD message = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kHomeKeyRegistrations, u"Velora", &message), S_OK) << c.what;
    EXPECT_EQ(message, homeKey) << c.what;
  }
}

const std::vector<shell::AppNotificationRegistration> kShellRegistration{
    {u":ZeqVELORA", 15, {0, u"Velora", u"Velora.exe", 0, 0x80000000, 0}}};

TEST_F(StartupTest, TheShellRegistersForItsApplicationNotifications) {
  Start();
  EXPECT_EQ(shell::AppNotificationRegistrations(), kShellRegistration);
}

// Start-up registers for notifications before it tries hashed paths, so the registration remains
// even though InitInstance gives up and returns false.
TEST_F(StartupTest, TheNotificationRegistrationPrecedesTheHashedPathsThatEndStartUp) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"HashPaths", 1), S_OK);
  Application::Instance();  // the engine already runs: it refuses hashed paths now
  EXPECT_FALSE(Velora::InitInstance(nullptr, 1));
  EXPECT_EQ(shell::AppNotificationRegistrations(), kShellRegistration);
}

TEST_F(StartupTest, TheNavigationWheelOpensUnlessDisabledInMemoryBeforeStartUp) {
  Start();
  EXPECT_EQ(ZeqNavGetMode(window_), ZEQNAV_MODE_ENABLED);
}

// The flag must be stored in the application store with Lifetime_Application before Start(); the
// wheel mode then stays 0 instead of ZEQNAV_MODE_ENABLED.
TEST_F(StartupTest, DisableNavigatorSetBeforeStartUpKeepsTheWheelClosed) {
  Application::Instance()->GetStore()->SetStringValue(
      Velora::Services::Lifetime_Application, u"DisableNavigator", u"true");
  Start();
  EXPECT_EQ(ZeqNavGetMode(window_), 0u);
}

// With neither setting present, tracing is on and m_crashDumpsArmed stays 0.
TEST_F(StartupTest, TracingIsOnUnlessLoggingIsDisabled) {
  Start();
  EXPECT_TRUE(App().IsTracing());
  EXPECT_EQ(GetShellState().m_crashDumpsArmed, 0);
}

TEST_F(StartupTest, SettingsSwitchTracingOffAndArmCrashDumps) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, u"DisableLogging", 1), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, u"EnableCrashDumps", 1), S_OK);
  Start();
  EXPECT_FALSE(App().IsTracing());
  EXPECT_EQ(GetShellState().m_crashDumpsArmed, 1);
}

// RegisterWindowMessageW returns the same ID for the same name in every process, so re-registering
// each name here checks which names the shell used; distinct names give distinct IDs.
TEST_F(StartupTest, RegisteredMessagesAreKeptAndEqualForEveryProcess) {
  Start();
  EXPECT_EQ(GetShellState().m_pingMessage, RegisterWindowMessageW(u"WMVeloraAppPing"));
  EXPECT_EQ(GetShellState().m_appNotifyMessage, RegisterWindowMessageW(u"SHWMAppNotify"));
  EXPECT_NE(GetShellState().m_pingMessage, GetShellState().m_appNotifyMessage);
}

// HashPaths is read from HKEY_LOCAL_MACHINE, and the hashed-paths name must be set before the
// engine starts.
TEST_F(StartupTest, HashedPathsAreChosenBeforeTheEngineStarts) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"HashPaths", 1), S_OK);
  Start();
  EXPECT_EQ(nuvex::HashedPathsName(), u"Velora");
}

// When the engine refuses hashed paths, InitInstance returns false before creating a window, so no
// window of the shell's class can be found.
TEST_F(StartupTest, HashedPathsTheEngineRefusesEndStartUpBeforeAnyWindow) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"HashPaths", 1), S_OK);
  Application::Instance();  // the engine already runs: it refuses hashed paths now
  EXPECT_FALSE(Velora::InitInstance(nullptr, 1));
  EXPECT_EQ(FindWindowW(Velora::WindowMessages::kClassName, nullptr), nullptr);
}

// Holds the WA_* code of each WM_ACTIVATE the pre-existing window receives.
std::vector<UINT> g_seen;
LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) g_seen.push_back(LOWORD(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

// A window of the shell's class titled "Start" already exists, so InitInstance activates it once
// with WA_ACTIVE, makes it the foreground window and returns false without creating an
// Application.
TEST_F(StartupTest, AWindowOfTheSameClassAndTitleIsBroughtForwardInstead) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = RecordingProcedure;
  windowClass.lpszClassName = Velora::WindowMessages::kClassName;
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND running = CreateWindowExW(
      0, Velora::WindowMessages::kClassName, u"Start", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(running, nullptr);
  g_seen.clear();
  EXPECT_FALSE(Velora::InitInstance(nullptr, 1));
  EXPECT_EQ(GetForegroundWindow(), running);
  EXPECT_THAT(g_seen, ::testing::ElementsAre(WA_ACTIVE));
  EXPECT_EQ(Application::TryInstance(), nullptr);
  DestroyWindow(running);
}

// Each name/value pair is written as a DWORD under kSimStateKey in HKEY_LOCAL_MACHINE;
// managerStarts is whether the journal should show the SIM manager being launched.
struct SimCase {
  const char* name;
  std::vector<std::pair<const char16_t*, DWORD>> values;
  bool managerStarts;
};

class SimCheckTest : public ShellTest, public ::testing::WithParamInterface<SimCase> {};

// StartupSimCheck is called directly without Start(), and its only observed effect is the
// journal's launch line.
TEST_P(SimCheckTest, TheSimManagerStartsOnlyForACardThatWaitsForACode) {
  for (const auto& [name, value] : GetParam().values) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSimStateKey, name, value), S_OK);
  }
  Velora::StartupSimCheck();
  const auto lines = ce::ReadJournalLines();
  ASSERT_TRUE(lines.has_value());
  // The launch line is matched as a whole string, so a differing path or argument counts as no
  // launch.
  const bool started = std::find(lines->begin(), lines->end(), "launch \\Windows\\simmanager.exe") != lines->end();
  EXPECT_EQ(started, GetParam().managerStarts);
}

// Only the PIN-locked case and the case where one query fails with E_FAIL launch the manager; the
// no-card and no-radio errors, a second E_FAIL, the unknown state and a failed interface set-up do
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimCheckTest,
    ::testing::Values(
        SimCase{"ReadyCard", {}, false}, SimCase{"PinLocked", {{u"LockedState", SIM_LOCKEDSTATE_SIM_PIN}}, true},
        SimCase{"UnknownState", {{u"LockedState", SIM_LOCKEDSTATE_UNKNOWN}}, false},
        SimCase{"NoCard", {{u"LockedState", 2}, {u"QueryError", static_cast<DWORD>(kSimErrorNoCard)}}, false},
        SimCase{"NoRadio", {{u"LockedState", 2}, {u"QueryError", static_cast<DWORD>(kSimErrorNoRadio)}}, false},
        SimCase{"FirstQueryFailsOtherwise",
                {{u"LockedState", 2}, {u"QueryError", static_cast<DWORD>(E_FAIL)}, {u"QueryErrorCount", 1}},
                true},
        SimCase{"SecondQueryFails",
                {{u"LockedState", 2}, {u"QueryError", static_cast<DWORD>(E_FAIL)}, {u"QueryErrorCount", 2}},
                false},
        SimCase{"NoSimInterface", {{u"LockedState", 2}, {u"InitializeError", static_cast<DWORD>(E_FAIL)}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
