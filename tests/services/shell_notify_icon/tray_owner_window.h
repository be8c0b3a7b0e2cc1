// The window of a program that owns tray icons, in the test's own process:
// it takes the taps, which the test reads back from its queue.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/windows/windows.h"

namespace velora::testing {

class TrayOwnerWindow {
 public:
  explicit TrayOwnerWindow(UINT tapMessage) : tapMessage_(tapMessage) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = u"TrayOwner";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, u"TrayOwner", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~TrayOwnerWindow() {
    DestroyWindow(window_);
    UnregisterClassW(u"TrayOwner", nullptr);
  }
  TrayOwnerWindow(const TrayOwnerWindow&) = delete;
  TrayOwnerWindow& operator=(const TrayOwnerWindow&) = delete;

  // As a record of the tray holds it.
  uint32_t handle() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_)); }

  // The icon ids of the taps posted so far, in order; each a left button down.
  std::vector<WPARAM> Taps() {
    std::vector<WPARAM> ids;
    MSG message;
    while (PeekMessageW(&message, window_, tapMessage_, tapMessage_, PM_REMOVE)) {
      EXPECT_EQ(message.lParam, WM_LBUTTONDOWN);
      ids.push_back(message.wParam);
    }
    return ids;
  }

 private:
  UINT tapMessage_;
  HWND window_ = nullptr;
};

}  // namespace velora::testing
