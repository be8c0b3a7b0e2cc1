/*
 * Tests the main window procedure message by message, with the fixture's SetUp starting the shell
 * so that every test talks to a live window_. Most tests call SendMessageW and check the result at
 * once. Tests that rely on posted work run one loop pass or the whole message loop first.
 * Engine-bound input is observed through the probe's Events() string, and command lines through
 * the fixture's log.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/app/application.h"
#include "application/shell/main_loop.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using Velora::Application;
using Velora::GetShellState;
using velora::testing::ShellTest;
namespace Messages = Velora::WindowMessages;

class WindowProcedureTest : public ShellTest {
 protected:
  void SetUp() override { Start(); }

  // cbData counts bytes without a terminator, e.g. a 10-unit string gives 20; the const_cast is
  // needed only because lpData is a non-const pointer.
  void SendCommandLine(const std::u16string& text) {
    COPYDATASTRUCT data{
        Messages::kCommandLineDataWord, static_cast<DWORD>(text.size() * 2), const_cast<char16_t*>(text.data())};
    SendMessageW(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  // rfind with position 0 only matches at the start, so this counts the lines that begin with the
  // command-line prefix.
  int CommandLinesLogged() {
    int count = 0;
    for (const auto& line : log_->Lines()) count += line.rfind("veloramain: Command line: ", 0) == 0 ? 1 : 0;
    return count;
  }
};

// A WM_CLOSE with no pair, or with only the pair's wParam, leaves the window, m_closing and the
// Application untouched.
TEST_F(WindowProcedureTest, ACloseWithoutThePairIsIgnored) {
  SendMessageW(window_, WM_CLOSE, 0, 0);
  SendMessageW(window_, WM_CLOSE, Messages::kClosePairWParam, 0);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_EQ(GetShellState().m_closing, 0);
  EXPECT_NE(Application::TryInstance(), nullptr);
}

// The close is posted so that RunMessageLoop handles it; the loop returns 0 once the window and
// the Application are gone and m_closing is 1.
TEST_F(WindowProcedureTest, ACloseWithThePairEndsTheWindowTheApplicationAndTheLoop) {
  PostMessageW(window_, WM_CLOSE, Messages::kClosePairWParam, Messages::kClosePairLParam);
  EXPECT_EQ(Velora::RunMessageLoop(), 0);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(Application::TryInstance(), nullptr);
  EXPECT_EQ(GetShellState().m_closing, 1);
}

// The answer is lParam XOR kPingConstant, so 5 and 6 give different answers.
TEST_F(WindowProcedureTest, ThePingAnswersWithTheSharedConstant) {
  const UINT ping = GetShellState().m_pingMessage;
  const LRESULT first = SendMessageW(window_, ping, 0, 5);
  const LRESULT second = SendMessageW(window_, ping, 0, 6);
  EXPECT_EQ(first, 5 ^ Messages::kPingConstant);
  EXPECT_NE(first, second);
}

// A WM_COPYDATA whose lParam is 0 is ignored, so the log still holds exactly one command line.
TEST_F(WindowProcedureTest, ACommandLineByCopyDataIsTakenWholeAndLogged) {
  SendCommandLine(u"--switchtopage \"Velora://Page one\"");
  EXPECT_TRUE(log_->Contains("veloramain: Command line: --switchtopage \"Velora://Page one\""));
  SendMessageW(window_, WM_COPYDATA, 0, 0);
  EXPECT_EQ(CommandLinesLogged(), 1);
}

// Of "--home", "--home", "" and "--back", only the first "--home" and "--back" are logged: the
// repeat is skipped, and the empty value logs nothing.
TEST_F(WindowProcedureTest, TheTestCommandLineRunsOnlyWhenItChanges) {
  const char16_t* values[] = {u"--home", u"--home", u"", u"--back"};
  for (const char16_t* value : values) {
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq", u"VeloraTestCommandLine", value), S_OK);
    SendMessageW(window_, Messages::kTestCommandLineChanged, 0, 0);
  }
  EXPECT_EQ(CommandLinesLogged(), 2);
  EXPECT_TRUE(log_->Contains("veloramain: Command line: --back"));
}

// A value of 100000 units is dropped and one of 99999 is taken. Mentions is used because the
// logged line carries the trailing spaces.
TEST_F(WindowProcedureTest, ATestCommandLineIsTakenUpTo99999Units) {
  const std::u16string longest = u"--back" + std::u16string(99999 - 6, u' ');
  const std::u16string tooLong = u"--home" + std::u16string(100000 - 6, u' ');
  for (const std::u16string& value : {tooLong, longest}) {
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq", u"VeloraTestCommandLine", value.c_str()), S_OK);
    SendMessageW(window_, Messages::kTestCommandLineChanged, 0, 0);
  }
  EXPECT_EQ(CommandLinesLogged(), 1);
  EXPECT_TRUE(log_->Mentions("veloramain: Command line: --back "));
}

// The window is iconic right after Start(), and the posted home key needs one loop pass to restore
// it to the front.
TEST_F(WindowProcedureTest, TheHomeKeyBringsTheShellForward) {
  ASSERT_TRUE(IsIconic(window_));
  PostMessageW(window_, Messages::kHomeKey, 0, 0);
  RunLoopOnce();
  EXPECT_EQ(GetForegroundWindow(), window_);
  EXPECT_FALSE(IsIconic(window_));
  EXPECT_TRUE(App().GetVisibility());
}

// Visibility requests from scripts apply only after a loop pass; hiding minimises the window.
TEST_F(WindowProcedureTest, ScriptsHideAndShowTheWindow) {
  App().SetVisibility(true);
  RunLoopOnce();
  EXPECT_TRUE(App().GetVisibility());
  App().SetVisibility(false);
  RunLoopOnce();
  EXPECT_TRUE(IsIconic(window_));
  EXPECT_FALSE(App().GetVisibility());
}

// Each kDispatcherWakeUp runs exactly one queued post, so two posts need two wake-ups.
TEST_F(WindowProcedureTest, DispatcherPostsRunOneAtATimeOnTheUIThread) {
  int runs = 0;
  Dispatcher::Post(0, [&runs] { ++runs; });
  Dispatcher::Post(0, [&runs] { ++runs; });
  SendMessageW(window_, Messages::kDispatcherWakeUp, 0, 0);
  EXPECT_EQ(runs, 1);
  SendMessageW(window_, Messages::kDispatcherWakeUp, 0, 0);
  EXPECT_EQ(runs, 2);
}

// The pen moves 200 pixels up from y 268 to y 68.
TEST_F(WindowProcedureTest, PenStrokesThatAreFlicksNeverReachTheEngine) {
  AddProbe();
  RunLua("takes = true");
  SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 268));
  SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(240, 68));
  // The pen going down is the engine's; the flick takes the pen going up.
  EXPECT_EQ(Events(), "mouse 513 240 268;key 1 228;key 2 228;swipe 229 240 68;");
}

// The repeat (bit 30 set) and the WM_CHAR for a key already sent as WM_KEYDOWN are dropped, and
// WM_CHAR 'a' reaches the engine as a down and an up of 65.
TEST_F(WindowProcedureTest, KeysReachTheEngineOnceEachWay) {
  AddProbe();
  SendMessageW(window_, WM_KEYDOWN, 13, 1);
  SendMessageW(window_, WM_KEYDOWN, 13, 1 | (1 << 30));  // a repeat
  SendMessageW(window_, WM_CHAR, 13, 1);
  SendMessageW(window_, WM_KEYUP, 13, 0xC0000001);
  SendMessageW(window_, WM_CHAR, 'a', 1);
  EXPECT_EQ(Events(), "key 1 13;key 2 13;key 1 65;key 2 65;");
}

}  // namespace
