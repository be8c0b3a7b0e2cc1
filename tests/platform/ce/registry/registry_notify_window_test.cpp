/*
 * Tests the window-message form of registry notification. A test window records every message at
 * or above WM_USER into a global list. A watch posts a chosen message and lParam to that window
 * whenever the watched value changes. The test pumps the message loop until the expected number of
 * messages has been recorded, then checks each one.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"

namespace {

// Filled by the window procedure while the test pumps messages; each fixture's constructor clears
// it.
std::vector<MSG> g_received;

// Messages below WM_USER are passed on unrecorded so that only notifications are counted.
LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) g_received.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
  return DefWindowProcW(window, message, wParam, lParam);
}

class RegistryNotifyWindowTest : public velora::testing::DeviceTest {
 protected:
  RegistryNotifyWindowTest() {
    g_received.clear();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Recorder;
    windowClass.lpszClassName = u"Watcher";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, u"Watcher", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~RegistryNotifyWindowTest() override {
    DestroyWindow(window_);
    UnregisterClassW(u"Watcher", nullptr);
  }

  // Blocks until count messages are recorded, and returns early only when GetMessageW returns 0.
  void Receive(size_t count) {
    MSG message{};
    while (g_received.size() < count && GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
  }

  HWND window_ = nullptr;
};

TEST_F(RegistryNotifyWindowTest, EveryChangePostsTheMessageWithTheUserData) {
  HREGNOTIFY watch = nullptr;
  // Message 102036 and lParam 9 are expected back unchanged in every post.
  ASSERT_EQ(RegistryNotifyWindow(
                HKEY_CURRENT_USER, u"Software\\Zeq", u"VeloraTestCommandLine", window_, 102036, 9, nullptr, &watch),
            S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq", u"VeloraTestCommandLine", u"--home"), S_OK);
  // Other is not watched, so of the three writes only the two to VeloraTestCommandLine post, the
  // second even though its data is unchanged.
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq", u"Other", u"x"), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq", u"VeloraTestCommandLine", u"--home"), S_OK);
  Receive(2);
  EXPECT_EQ(RegistryCloseNotification(watch), S_OK);
  ASSERT_EQ(g_received.size(), 2u);
  for (const MSG& message : g_received) {
    EXPECT_EQ(message.hwnd, window_);
    EXPECT_EQ(message.message, 102036u);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 9);
  }
}

TEST_F(RegistryNotifyWindowTest, NoWindowOrAConditionIsRefused) {
  HREGNOTIFY watch = nullptr;
  // A null window is refused with E_INVALIDARG, and a non-null condition with E_NOTIMPL.
  EXPECT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, u"Software", u"X", nullptr, 1, 0, nullptr, &watch), E_INVALIDARG);
  EXPECT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER,
                                 u"Software",
                                 u"X",
                                 window_,
                                 1,
                                 0,
                                 reinterpret_cast<const NOTIFICATIONCONDITION*>(&watch),
                                 &watch),
            E_NOTIMPL);
}

}  // namespace
