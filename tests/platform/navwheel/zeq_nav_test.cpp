#include "platform/navwheel/zeq_nav.h"

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

class ZeqNavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = u"ZeqNavTest";
    RegisterClassW(&windowClass);
    first_ = Create();
    second_ = Create();
  }
  void TearDown() override {
    if (IsWindow(first_)) DestroyWindow(first_);
    if (IsWindow(second_)) DestroyWindow(second_);
    UnregisterClassW(u"ZeqNavTest", nullptr);
  }
  static HWND Create() {
    return CreateWindowExW(0, u"ZeqNavTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }

  HWND first_ = nullptr;
  HWND second_ = nullptr;
};

TEST_F(ZeqNavTest, OnlyLiveWindowsOpen) {
  SetLastError(0);
  EXPECT_FALSE(ZeqNavOpen(nullptr, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ZeqNavOpen(first_, 1));
  EXPECT_EQ(ZeqNavGetMode(first_), 0u);
}

TEST_F(ZeqNavTest, ModeOfAWindowNotOpenedCannotBeSet) {
  SetLastError(0);
  EXPECT_FALSE(ZeqNavSetMode(first_, 0x60));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(ZeqNavGetMode(first_), 0u);
}

TEST_F(ZeqNavTest, EachWindowKeepsItsOwnModeAcrossReopening) {
  ASSERT_TRUE(ZeqNavOpen(first_, 1));
  ASSERT_TRUE(ZeqNavOpen(second_, 1));
  EXPECT_TRUE(ZeqNavSetMode(first_, 0x60));
  EXPECT_TRUE(ZeqNavSetMode(second_, 0x24));
  EXPECT_TRUE(ZeqNavOpen(first_, 1));
  EXPECT_EQ(ZeqNavGetMode(first_), 0x60u);
  EXPECT_EQ(ZeqNavGetMode(second_), 0x24u);
}

TEST_F(ZeqNavTest, DestroyedWindowIsForgotten) {
  ASSERT_TRUE(ZeqNavOpen(first_, 1));
  ASSERT_TRUE(ZeqNavSetMode(first_, 0xE0));
  DestroyWindow(first_);
  EXPECT_EQ(ZeqNavGetMode(first_), 0u);
  EXPECT_FALSE(ZeqNavSetMode(first_, 0x60));
}

}  // namespace
