// The test's own UI thread: a window whose procedure runs one dispatcher
// entry per message 1026, woken by the dispatcher, registered for the test.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/windows/windows.h"

namespace velora::testing {

// The loop on its own, for fixtures that already stand on another fixture;
// made and destroyed on the test's thread, registering `dispatcher` while it
// lives.
class UiDispatcherLoop {
 public:
  static constexpr UINT kDispatch = 1026;

  explicit UiDispatcherLoop(Dispatcher& dispatcher) : dispatcher_(dispatcher) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = u"UiDispatcherTest";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, u"UiDispatcherTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    Current() = &dispatcher_;
    wakeUp_ = dispatcher_.ConnectWakeUp([this] { PostMessageW(window_, kDispatch, 0, 0); });
    Dispatcher::SetInstance(0, &dispatcher_);
  }

  ~UiDispatcherLoop() {
    Dispatcher::ClearInstances();
    dispatcher_.DisconnectWakeUp(wakeUp_);
    DestroyWindow(window_);
    UnregisterClassW(u"UiDispatcherTest", nullptr);
    MSG leftover;
    while (PeekMessageW(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  UiDispatcherLoop(const UiDispatcherLoop&) = delete;
  UiDispatcherLoop& operator=(const UiDispatcherLoop&) = delete;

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

  // The window that takes the wake-ups.
  HWND GetWindow() const { return window_; }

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

  Dispatcher& dispatcher_;
  HWND window_ = nullptr;
  int wakeUp_ = 0;
};

class UiDispatcherTest : public ::testing::Test {
 protected:
  static constexpr UINT kDispatch = UiDispatcherLoop::kDispatch;

  void SetUp() override { loop_.emplace(dispatcher_); }
  void TearDown() override { loop_.reset(); }

  void Pump(int count) { loop_->Pump(count); }
  void PumpWaiting() { loop_->PumpWaiting(); }

  Dispatcher dispatcher_;
  std::optional<UiDispatcherLoop> loop_;
};

}  // namespace velora::testing
