/*
 * Gives the tool a message-loop thread that drives the application's Dispatcher. The constructor
 * registers a window class, makes a hidden window and connects the dispatcher's wake-up so that it
 * posts kDispatcherWakeUp to that window. It also registers the dispatcher as instance 0.
 * Procedure runs one queued callback per wake-up message, and PumpUntil dispatches messages until
 * a condition holds or a deadline passes. The destructor undoes these steps in reverse order.
 */
#include "tools/velora-device/ui_dispatcher.h"

#include <algorithm>

#include "application/window/window_messages.h"
#include "platform/ce/last_error.h"

namespace velora::device {
namespace {

constexpr char16_t kClassName[] = u"VeloraDeviceDispatcher";
constexpr uintptr_t kTimeoutTimer = 1;
// A window timer counts milliseconds in 32 bits: long waits are made of
// waits of at most an hour.
constexpr std::chrono::milliseconds kLongestTimer = std::chrono::hours(1);

}  // namespace

UiDispatcher::UiDispatcher() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);
  window_ = CreateWindowExW(0, kClassName, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // The failure is kept for windowError(), and construction carries on.
  if (window_ == nullptr) windowError_ = GetLastError();
  // The handle is copied so that the wake-up lambda does not capture `this`.
  const HWND window = window_;
  wakeUp_ =
      dispatcher_.ConnectWakeUp([window] { PostMessageW(window, Velora::WindowMessages::kDispatcherWakeUp, 0, 0); });
  Dispatcher::SetInstance(0, &dispatcher_);
}

UiDispatcher::~UiDispatcher() {
  Dispatcher::ClearInstances();
  dispatcher_.DisconnectWakeUp(wakeUp_);
  DestroyWindow(window_);
  UnregisterClassW(kClassName, nullptr);
}

bool UiDispatcher::PumpUntil(const std::function<bool()>& done, std::optional<std::chrono::seconds> timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  const auto arm = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Arms the timer for the time left, clamped to between 1 ms and one hour. With 3 hours left,
    // three 1-hour timers fire before the deadline check passes.
    SetTimer(window_,
             kTimeoutTimer,
             static_cast<UINT>(std::clamp(left, std::chrono::milliseconds(1), kLongestTimer).count()),
             nullptr);
  };
  if (timeout) arm();
  bool finished = true;
  while (!done()) {
    MSG message;
    // WM_QUIT or a GetMessageW error ends the loop as unfinished.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      finished = false;
      break;
    }
    if (message.message == WM_TIMER && message.wParam == kTimeoutTimer) {
      if (Clock::now() >= deadline) {
        finished = false;
        break;
      }
      arm();
      continue;
    }
    DispatchMessageW(&message);
  }
  if (timeout) KillTimer(window_, kTimeoutTimer);
  return finished;
}

LRESULT UiDispatcher::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Velora::WindowMessages::kDispatcherWakeUp) {
    if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->ProcessOne();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace velora::device
