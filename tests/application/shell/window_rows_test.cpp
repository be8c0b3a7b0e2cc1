// The main window procedure's rows, message by message: what each does to
// the engine, the navigator, the keyboard driver, the journal and the log.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/shell/shell_state.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/keyboard_driver.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using velora::testing::ShellTest;

// The key sits in the high 16 bits and bit 0 marks a press, e.g. Down(114) is 0x720001 while
// Up(114) is 0x720000.
constexpr uint32_t Down(uint32_t key) { return (key << 16) | 1; }
constexpr uint32_t Up(uint32_t key) { return key << 16; }

struct RowCase {
  const char* label;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // What the probe clip of the engine noted.
  std::string engine;
  // The journal and injected-key fields are the full expected lists, and empty means nothing must
  // appear.
  std::vector<std::string> journal;
  std::vector<uint32_t> injectedKeys;
  // A line the log must hold; empty for none.
  std::string logLine;
};

class WindowRowTest : public ShellTest, public ::testing::WithParamInterface<RowCase> {
 protected:
  // The keyboard driver is reset after Start() so that only keys injected by the message under
  // test are counted.
  void SetUp() override {
    Start();
    AddProbe();
    ce::ResetKeyboardDriver();
  }
};

// Every row sends one message and compares the engine, the journal and the injected keys exactly;
// the log is checked only when a line is given.
TEST_P(WindowRowTest, TheMessageHasItsRowsEffect) {
  const RowCase& row = GetParam();
  SendMessageW(window_, row.message, row.wParam, row.lParam);
  EXPECT_EQ(Events(), row.engine);
  EXPECT_EQ(ce::ReadJournalLines(), row.journal);
  EXPECT_EQ(ce::InjectedKeys(), row.injectedKeys);
  if (!row.logLine.empty()) {
    EXPECT_TRUE(log_->Contains(row.logLine)) << row.logLine;
  }
}

// Private message numbers for the wheel, slide and button rows below.
constexpr UINT kWheel = 1224;
constexpr UINT kWheelEnd = 1225;
constexpr UINT kSlide = 1230;
constexpr UINT kSlideEnd = 1231;
constexpr UINT kButton = 1232;

// In these rows the hotkey's high word carries the key and bit 0x1000 of the low word turns a
// press into a release, and a maximised WM_SIZE (wParam 2) is logged as 0. The button character in
// lParam selects the engine key, and only 'r' and 's' also inject a phone key when the engine does
// not take the button.
INSTANTIATE_TEST_SUITE_P(
    Rows, WindowRowTest,
    ::testing::Values(
        RowCase{"Move", WM_MOVE, 0, MAKELPARAM(10, 52), "", {}, {}, "veloramain: Got a WM_MOVE message to 10x52\n"},
        RowCase{"SizeMaximisedIsAnsweredAsRestored",
                WM_SIZE,
                2,
                MAKELPARAM(480, 536),
                "",
                {},
                {},
                "veloramain: Got a WM_SIZE( 0, 480x536)\n"},
        RowCase{"HelpOpensTheHelpViewer", WM_HELP, 0, 0, "", {"open peghelp.exe mainhelp.htm#Help_Contents"}, {}, ""},
        RowCase{"HotKeyDownInTheHighWord", WM_HOTKEY, 0, MAKELPARAM(0, 65), "key 1 65;", {}, {}, ""},
        RowCase{"HotKeyUpWithBit12", WM_HOTKEY, 0, MAKELPARAM(0x1000, 65), "key 2 65;", {}, {}, ""},
        RowCase{"WheelReachesTheNavigator", kWheel, 0, 0, "", {}, {}, "navigator: OnWMWheel"},
        RowCase{"WheelEndReachesTheNavigator", kWheelEnd, 0, 0, "", {}, {}, "navigator: OnWMWheelEnd"},
        RowCase{"SlideReachesTheNavigator", kSlide, 0x0400, 0, "", {}, {}, "navigator: Slide Left"},
        RowCase{"SlideEndReachesTheNavigator", kSlideEnd, 0, 0, "", {}, {}, "navigator: OnWMSlideEnd"},
        RowCase{"TalkButtonNobodyTakesGoesToThePhone",
                kButton,
                1,
                'r',
                "key 1 226;",
                {},
                {Down(114)},
                "veloramain: Sending talk key to windows mobile."},
        RowCase{"EndButtonReleasedNobodyTakesGoesToThePhone",
                kButton,
                2,
                's',
                "key 2 227;",
                {},
                {Up(115)},
                "veloramain: Sending end key to windows mobile."},
        RowCase{"OtherButtonNobodyTakesStaysHere", kButton, 1, 'u', "key 1 225;", {}, {}, ""},
        RowCase{"SideButtonWithoutTheDialerReachesTheEngine", kButton, 1, '[', "key 1 224;", {}, {}, ""}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.label); });

// Once the probe's script sets takes, the talk button still reaches the engine but no key is
// injected.
TEST_F(WindowRowTest, AButtonTheEngineTakesStaysInTheShell) {
  RunLua("takes = true");
  SendMessageW(window_, kButton, 1, 'r');
  EXPECT_EQ(Events(), "key 1 226;");
  EXPECT_EQ(ce::InjectedKeys(), std::vector<uint32_t>{});
}

// With lParam 7, wParam 1, 3 and 4 give the three journal lines in order, and only wParam 3 adds
// the registered notification name.
TEST_F(WindowRowTest, TheAppNotificationReachesTheShellsHandler) {
  const UINT notify = Velora::GetShellState().m_appNotifyMessage;
  ASSERT_NE(notify, 0u);
  for (const WPARAM wParam : {1, 3, 4}) SendMessageW(window_, notify, wParam, 7);
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"notification 7 1", "notification 7 1 :ZeqVELORA", "notification 7 0"}));
}

// A control that answers 42 and notes what it was sent.
std::vector<std::pair<UINT, WPARAM>> g_controlGot;

// Answers 42 to every message and records each one except WM_CREATE.
LRESULT ControlProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_CREATE) g_controlGot.emplace_back(message, wParam);
  return 42;
}

// The child's handle travels in lParam, and the child receives the message plus 0xBC00 with the
// same wParam, whose answer is returned. A handle that names no window, or 0, yields 0 and sends
// nothing.
TEST_F(WindowRowTest, CommandsAndEditColoursAreReflectedToTheControlInLParam) {
  WNDCLASSW control{};
  control.lpfnWndProc = &ControlProc;
  control.lpszClassName = u"ReflectedControl";
  ASSERT_NE(RegisterClassW(&control), 0);
  const HWND edit =
      CreateWindowExW(0, u"ReflectedControl", u"", WS_CHILD, 0, 0, 1, 1, window_, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  g_controlGot.clear();
  const LPARAM named = reinterpret_cast<LPARAM>(edit);
  const LPARAM nowhere = named + 0x1000;
  struct Case {
    UINT message;
    LPARAM control;
    LRESULT answer;
  };
  for (const Case& c : {Case{WM_COMMAND, named, 42},
                        Case{WM_CTLCOLOREDIT, named, 42},
                        Case{WM_COMMAND, nowhere, 0},
                        Case{WM_CTLCOLOREDIT, 0, 0}}) {
    EXPECT_EQ(SendMessageW(window_, c.message, 5, c.control), c.answer) << c.message << " " << c.control;
  }
  EXPECT_EQ(g_controlGot,
            (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND + 0xBC00, 5}, {WM_CTLCOLOREDIT + 0xBC00, 5}}));
  DestroyWindow(edit);
  UnregisterClassW(u"ReflectedControl", nullptr);
}

// The window captures the pen on WM_LBUTTONDOWN so that the matching up arrives even off the
// window, and it releases the capture on WM_LBUTTONUP.
TEST_F(WindowRowTest, ThePenIsCapturedWhileItIsDown) {
  SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(GetCapture(), window_);
  SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
