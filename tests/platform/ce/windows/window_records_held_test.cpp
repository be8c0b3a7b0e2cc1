// Window calls while a process that holds the lock of one of the device's
// window records (under run/) is stopped, as a debugger or Ctrl-Z stops it:
// each call comes back within its wait instead of stopping with that process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/stopped_lock_holder.h"

namespace {

constexpr UINT kHeldRecordPing = WM_USER + 7;

LRESULT HeldRecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kHeldRecordPing) return static_cast<LRESULT>(wParam + 1);
  return DefWindowProcW(window, message, wParam, lParam);
}

class WindowRecordsHeldTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HeldRecordProc;
    windowClass.lpszClassName = u"HeldRecords";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void TearDown() override {
    for (const HWND window : made_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassW(u"HeldRecords", nullptr);
  }

  HWND Make() {
    const HWND window =
        CreateWindowExW(0, u"HeldRecords", u"", WS_VISIBLE, 0, 0, 480, 536, nullptr, nullptr, nullptr, nullptr);
    made_.push_back(window);
    return window;
  }

  std::vector<HWND> made_;
};

// This process's own window works whether or not the device's handle count
// and window list could be brought up to date.
TEST_F(WindowRecordsHeldTest, AWindowIsMadeAndAnswersWhileTheHandleCountOrTheListIsHeld) {
  for (const std::string lock : {"window_handles.lock", "window_list.lock"}) {
    velora::testing::StoppedLockHolder holder(ce::RunDirectory() / lock);
    ASSERT_TRUE(holder.held()) << lock;
    const ce::DebugOutputCapture debug(true);
    HWND window = nullptr;
    EXPECT_TRUE(holder.ReturnsWhileHeld([&] { window = Make(); })) << lock;
    ASSERT_NE(window, nullptr) << lock;
    EXPECT_EQ(SendMessageW(window, kHeldRecordPing, 41, 0), 42) << lock;
    EXPECT_NE(debug.Text().find(std::u16string(lock.begin(), lock.end())), std::u16string::npos) << lock;
    holder.Kill();
    EXPECT_TRUE(DestroyWindow(window)) << lock;
  }
}

// Moving the foreground fails as a call to a hung window does, and the
// device's foreground stays where it was.
TEST_F(WindowRecordsHeldTest, TheForegroundStaysAndAMoveFailsWithATimeoutWhileItsRecordIsHeld) {
  const HWND first = Make();
  const HWND second = Make();
  ASSERT_TRUE(SetForegroundWindow(first));
  velora::testing::StoppedLockHolder holder(ce::RunDirectory() / "foreground.lock");
  ASSERT_TRUE(holder.held());
  const ce::DebugOutputCapture debug(true);
  BOOL moved = TRUE;
  DWORD error = 0;
  EXPECT_TRUE(holder.ReturnsWhileHeld([&] {
    moved = SetForegroundWindow(second);
    error = GetLastError();
  }));
  EXPECT_FALSE(moved);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(GetForegroundWindow(), first);

  holder.Kill();
  EXPECT_TRUE(SetForegroundWindow(second));
  EXPECT_EQ(GetForegroundWindow(), second);
}

}  // namespace
