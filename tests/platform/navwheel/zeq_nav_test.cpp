/*
 * Tests the mode that ZeqNavOpen, ZeqNavSetMode and ZeqNavGetMode keep for each window. A window
 * must be opened before its mode can be set, and a window that was never opened, or was destroyed,
 * reads mode 0. The fixture registers a plain window class and creates two windows for each test.
 * A second suite opens a window owned by a child process and checks that a look which runs out of
 * file descriptors neither drops that window's mode nor hides the reason.
 */
#include "platform/navwheel/zeq_nav.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"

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
    // TearDown unregisters the class so that the next test can register it again.
    RegisterClassW(&windowClass);
    first_ = Create();
    second_ = Create();
  }
  void TearDown() override {
    // IsWindow guards each destroy, because a test may already have destroyed the window.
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
  // A window that has just been opened reads mode 0.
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
  // Opening a window again keeps the mode it had instead of resetting it.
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

class ZeqNavPeerTest : public velora::testing::DeviceTest {};

// Another program's window is looked at through the device's records: a
// look that cannot read them (this process out of descriptors) keeps the
// window's mode, and opening it fails with the reason.
TEST_F(ZeqNavPeerTest, AWindowOfAnotherProgramKeepsItsModeThroughALookThatFails) {
  velora::testing::ChildProcess peer(
      {velora::testing::ProgramPath("test-window-peer"), device_.path().string(), "NavPeer", "Peer"});
  ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.ErrorOutput();
  const HWND window = FindWindowW(u"NavPeer", nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ZeqNavOpen(window, 1));
  ASSERT_TRUE(ZeqNavSetMode(window, 0x60));

  // While no descriptor is free, reading the mode still gives 0x60 but opening fails. The
  // descriptors are given back before the checks run.
  const auto limit = velora::testing::LeaveNoDescriptorFree(getpid());
  ASSERT_TRUE(limit.has_value());
  const DWORD modeMeanwhile = ZeqNavGetMode(window);
  SetLastError(ERROR_SUCCESS);
  const BOOL opened = ZeqNavOpen(window, 1);
  const DWORD openError = GetLastError();
  ASSERT_TRUE(velora::testing::GiveDescriptorsBack(getpid(), *limit));

  EXPECT_EQ(modeMeanwhile, 0x60u);
  EXPECT_FALSE(opened);
  EXPECT_EQ(openError, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
  EXPECT_EQ(ZeqNavGetMode(window), 0x60u) << "kept for the window that is still there";
  // Closing the peer's window lets the child process end, and its exit code is expected to be 0.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait().exitCode, 0);
}

}  // namespace
