// The test's own UI thread: a window whose procedure runs one dispatcher
// entry per message 1026, woken by the dispatcher, registered for the test.
#pragma once

#include <gtest/gtest.h>

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/windows/windows.h"

namespace velora::testing {

class UiDispatcherTest : public ::testing::Test {
 protected:
  static constexpr UINT kDispatch = 1026;

  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = u"UiDispatcherTest";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, u"UiDispatcherTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    Current() = &dispatcher_;
    wakeUp_ = dispatcher_.ConnectWakeUp([this] { PostMessageW(window_, kDispatch, 0, 0); });
    Dispatcher::SetInstance(0, &dispatcher_);
  }

  void TearDown() override {
    Dispatcher::ClearInstances();
    dispatcher_.DisconnectWakeUp(wakeUp_);
    DestroyWindow(window_);
    UnregisterClassW(u"UiDispatcherTest", nullptr);
    MSG leftover;
    while (PeekMessageW(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Handles messages until `count` 1026 messages have been dispatched.
  void Pump(int count) {
    MSG message;
    for (int seen = 0; seen < count && GetMessageW(&message, nullptr, 0, 0) > 0;) {
      if (message.message == kDispatch) ++seen;
      DispatchMessageW(&message);
    }
  }

  // Handles whatever is waiting, without blocking.
  void PumpWaiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  Dispatcher dispatcher_;
  HWND window_ = nullptr;
  int wakeUp_ = 0;

 private:
  static Dispatcher*& Current() {
    static Dispatcher* current = nullptr;
    return current;
  }
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDispatch) {
      Current()->ProcessOne();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

}  // namespace velora::testing
