// Keys the engine does not take go on to the phone's Today window as
// characters; the Today window comes forward once when the shell shows again.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/input_method.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using velora::testing::ShellTest;

// Collects the code of every WM_CHAR the Today window receives, in order; each case compares it
// whole against the expected list.
std::vector<WPARAM> g_todayGot;

LRESULT TodayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) g_todayGot.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

class KeyForwardingTest : public ShellTest {
 protected:
  // The Today window class is registered and its window made before Start(), so it already exists
  // when the shell starts.
  void SetUp() override {
    WNDCLASSW today{};
    today.lpfnWndProc = &TodayProc;
    today.lpszClassName = u"DesktopExplorerWindow";
    ASSERT_NE(RegisterClassW(&today), 0);
    today_ = CreateWindowExW(0, u"DesktopExplorerWindow", u"", 0, 0, 0, 480, 536, nullptr, nullptr, nullptr, nullptr);
    Start();
    AddProbe();
    // Cleared last, so that nothing delivered during Start() or AddProbe() is counted.
    g_todayGot.clear();
  }
  // Unregistering lets the next test's SetUp register the class again; RegisterClassW fails for a
  // class that already exists.
  void TearDown() override {
    DestroyWindow(today_);
    UnregisterClassW(u"DesktopExplorerWindow", nullptr);
  }

  HWND today_ = nullptr;
};

// engineTakes makes the Lua side take the key through "takes = true"; forwarded lists exactly
// which WM_CHAR codes Today must get, empty when none.
struct KeyCase {
  const char* label;
  UINT message;
  WPARAM code;
  bool engineTakes;
  std::vector<WPARAM> forwarded;
};

class KeyForwardingCaseTest : public KeyForwardingTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyForwardingCaseTest, WhatTheEngineLeavesOfTheTodayKeysGoesOn) {
  if (GetParam().engineTakes) RunLua("takes = true");
  SendMessageW(window_, GetParam().message, GetParam().code, 1);
  // Lets anything the shell passed on reach Today before the check.
  RunLoopOnce();
  EXPECT_EQ(g_todayGot, GetParam().forwarded);
}

// 'x' arrives as 'X', while ',' , Enter and the arrows pass nothing on. Space goes on as VK_SPACE
// for both its down and its up.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyForwardingCaseTest,
    ::testing::Values(KeyCase{"LetterAsUpperCase", WM_CHAR, 'x', false, {'X'}},
                      KeyCase{"Digit", WM_CHAR, '7', false, {'7'}}, KeyCase{"Star", WM_CHAR, '*', false, {'*'}},
                      KeyCase{"Hash", WM_CHAR, '#', false, {'#'}}, KeyCase{"NumPadCode", WM_CHAR, 96, false, {96}},
                      KeyCase{"Punctuation", WM_CHAR, ',', false, {}}, KeyCase{"TakenLetter", WM_CHAR, 'x', true, {}},
                      KeyCase{"SpaceDown", WM_KEYDOWN, VK_SPACE, false, {VK_SPACE}},
                      KeyCase{"SpaceUp", WM_KEYUP, VK_SPACE, false, {VK_SPACE}},
                      KeyCase{"EnterNever", WM_KEYDOWN, VK_RETURN, false, {}},
                      KeyCase{"ArrowNever", WM_KEYUP, VK_LEFT, false, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

// After a key, the shell's first coming forward puts Today in front instead; the second leaves the
// shell in front, so this happens once.
TEST_F(KeyForwardingTest, TheTodayWindowComesForwardOnceWhenTheShellShowsAgain) {
  SendMessageW(window_, WM_CHAR, 'x', 1);
  ASSERT_TRUE(SetForegroundWindow(window_));
  EXPECT_EQ(GetForegroundWindow(), today_);
  ASSERT_TRUE(SetForegroundWindow(window_));
  EXPECT_EQ(GetForegroundWindow(), window_);
}

TEST_F(KeyForwardingTest, AKeyOfTheInputMethodIsTheKeyItHolds) {
  // With VK_RETURN held as the input method's key, VK_PROCESSKEY reaches the engine as 13, which
  // is VK_RETURN's value.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, ce::kInputMethodKey, ce::kInputMethodVirtualKey, VK_RETURN), S_OK);
  SendMessageW(window_, WM_KEYDOWN, VK_PROCESSKEY, 1);
  EXPECT_EQ(Events(), "key 1 13;");
}

}  // namespace
