// The Home key's and the close pair's walks over a window that stands above
// the shell (owned by its window), in one process: which messages the window
// gets, whether the shell navigates home, and when the shell's window goes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/shell/main_loop.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/application/page_movie.h"

namespace {

namespace Messages = Velora::WindowMessages;

// What the window above got, and whether it goes when asked.
std::vector<std::string> g_got;
// Whether the window above destroys itself when asked; set by OpenAbove before the window exists.
bool g_obeys = false;

// Records WM_CLOSE, WM_COMMAND and WM_KEYUP as "message wParam lParam" and leaves every other
// message to DefWindowProcW.
LRESULT AboveProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CLOSE && message != WM_COMMAND && message != WM_KEYUP)
    return DefWindowProcW(window, message, wParam, lParam);
  g_got.push_back(std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
  // A dialog goes on the last of its three messages, so that all three arrive.
  if (g_obeys && (message == WM_CLOSE || message == WM_KEYUP)) DestroyWindow(window);
  return 0;
}

// Repeats the whole list count times, e.g. Times(2, {"a", "b"}) gives a, b, a, b.
std::vector<std::string> Times(int count, const std::vector<std::string>& lines) {
  std::vector<std::string> all;
  for (int i = 0; i < count; ++i) all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

// kClose is a single WM_CLOSE (16); kCancel is two WM_COMMANDs (273) and then a WM_KEYUP (257),
// the sequence expected for a dialog.
const std::vector<std::string> kClose = {"16 0 0"};
const std::vector<std::string> kCancel = {"273 2 0", "273 7 0", "257 117 0"};

class WindowWalkTest : public velora::testing::PagesTest {
 protected:
  // The shell starts on Calls.page so that a home navigation is visible. Records and pending
  // messages from start-up are cleared so that they do not count.
  void SetUp() override {
    StartWithPages();
    ASSERT_TRUE(Nav().Navigate(zentrix::URL(u"Velora://Calls.page")));
    Frames(4);
    g_got.clear();
    DrainMessages();
  }
  void TearDown() override {
    if (above_ != nullptr && IsWindow(above_)) DestroyWindow(above_);
    UnregisterClassW(className_.c_str(), nullptr);
  }

  // Passing window_ as the parent without WS_CHILD makes the new window owned by the shell.
  // Draining afterwards keeps creation messages out of the record.
  void OpenAbove(const std::u16string& className, bool obeys) {
    className_ = className;
    g_obeys = obeys;
    WNDCLASSW above{};
    above.lpfnWndProc = &AboveProc;
    above.lpszClassName = className_.c_str();
    ASSERT_NE(RegisterClassW(&above), 0);
    above_ =
        CreateWindowExW(0, className_.c_str(), u"", WS_VISIBLE, 0, 0, 480, 300, window_, nullptr, nullptr, nullptr);
    ASSERT_NE(above_, nullptr);
    DrainMessages();
  }

  std::u16string className_;
  HWND above_ = nullptr;
};

struct HomeCase {
  const char* label;
  const char16_t* className;
  bool obeys;
  std::vector<std::string> got;
  std::string url;
};

class HomeWalkTest : public WindowWalkTest, public ::testing::WithParamInterface<HomeCase> {};

// Only the class named exactly "Dialog" gets the cancel sequence. A window that stays is asked
// seven times and the shell stays on Calls.page, while a window that goes lets home navigate.
TEST_P(HomeWalkTest, HomeAsksTheWindowAboveToGoAndNavigatesOnlyOnceItWent) {
  OpenAbove(GetParam().className, GetParam().obeys);
  PostMessageW(window_, Messages::kHomeKey, 0, 0);
  RunLoopOnce();
  Frames(4);
  EXPECT_EQ(g_got, GetParam().got);
  EXPECT_EQ(CurrentURL(), GetParam().url);
  EXPECT_EQ(IsWindow(above_) != 0, !GetParam().obeys);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HomeWalkTest,
    ::testing::Values(
        HomeCase{"AWindowThatClosesGoesAndHomeFollows", u"Notes", true, kClose, "Velora://Home.page"},
        HomeCase{"ADialogIsCancelled", u"Dialog", true, kCancel, "Velora://Home.page"},
        HomeCase{"ADialogClassIsComparedExactly", u"dialog", true, kClose, "Velora://Home.page"},
        HomeCase{"AWindowThatStaysIsTriedSevenTimes", u"Notes", false, Times(7, kClose), "Velora://Calls.page"},
        HomeCase{"ADialogThatStaysIsTriedSevenTimes", u"Dialog", false, Times(7, kCancel), "Velora://Calls.page"}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.label); });

// With no owned window, home navigates and brings the shell to the front in one walk.
TEST_F(WindowWalkTest, HomeWithNothingAboveNavigatesAtOnce) {
  PostMessageW(window_, Messages::kHomeKey, 0, 0);
  RunLoopOnce();
  Frames(4);
  EXPECT_EQ(CurrentURL(), "Velora://Home.page");
  EXPECT_EQ(GetForegroundWindow(), window_);
}

// The home key writes BioToShowMenu back to 0 in HKEY_LOCAL_MACHINE; value starts at 1 so that a
// missed write shows.
TEST_F(WindowWalkTest, HomeStopsShowingTheMenu) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeq\\tavro", u"BioToShowMenu", 1), S_OK);
  PostMessageW(window_, Messages::kHomeKey, 0, 0);
  RunLoopOnce();
  DWORD value = 1;
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeq\\tavro", u"BioToShowMenu", &value), S_OK);
  EXPECT_EQ(value, 0u);
}

struct CloseCase {
  const char* label;
  bool obeys;
  std::vector<std::string> got;
  bool errorLogged;
};

class CloseWalkTest : public WindowWalkTest, public ::testing::WithParamInterface<CloseCase> {};

// The shell's window goes and the loop returns 0 whether or not the window above obeys. A window
// that stays receives 32 WM_CLOSEs, and then the failure is logged.
TEST_P(CloseWalkTest, TheClosePairAsksTheWindowAboveToGoThenTheShellGoes) {
  OpenAbove(u"Notes", GetParam().obeys);
  PostMessageW(window_, WM_CLOSE, Messages::kClosePairWParam, Messages::kClosePairLParam);
  EXPECT_EQ(Velora::RunMessageLoop(), 0);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(g_got, GetParam().got);
  EXPECT_EQ(log_->Mentions("close all child windows to bring Velora to the front failed"), GetParam().errorLogged);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CloseWalkTest,
    ::testing::Values(CloseCase{"AWindowThatClosesGoesFirst", true, kClose, false},
                      CloseCase{"AWindowThatStaysIsAskedThirtyTwoTimes", false, Times(32, kClose), true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.label); });

}  // namespace
