// The tool's own UI thread, made as the shell makes its: the application's
// dispatcher registered on the main thread, woken by message 1026 to a window
// of the tool's, and a loop that runs one queued callback per message.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/errors.h"
#include "platform/ce/windows/windows.h"

namespace velora::device {

class UiDispatcher {
 public:
  UiDispatcher();
  ~UiDispatcher();
  UiDispatcher(const UiDispatcher&) = delete;
  UiDispatcher& operator=(const UiDispatcher&) = delete;

  // ERROR_SUCCESS once its window is made; otherwise why it could not be
  // (run/ full or read-only ...): the loop then runs no queued callback.
  DWORD windowError() const { return windowError_; }

  // Runs the loop until `done` answers true (asked after each message), or
  // the timeout passes (false then).
  bool PumpUntil(const std::function<bool()>& done, std::optional<std::chrono::seconds> timeout);

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Dispatcher dispatcher_;
  HWND window_ = nullptr;
  DWORD windowError_ = ERROR_SUCCESS;
  int wakeUp_ = 0;
};

}  // namespace velora::device
