// A UI thread with its dispatcher on a fresh device root, for the store's
// registry-backed values whose changes arrive through the dispatcher.
#pragma once

#include <functional>
#include <string>

#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/process.h"

namespace velora::testing {

class StoreUiTest : public UiDispatcherTest {
 protected:
  // Guards against a report that never comes; generous, never asserted on.
  static constexpr UINT kDeadlineMs = 30000;
  static constexpr uintptr_t kDeadlineTimer = 0x5707;

  // Handles messages until `done` holds; false when the deadline passed first.
  bool PumpUntil(const std::function<bool()>& done) {
    SetTimer(loop_->GetWindow(), kDeadlineTimer, kDeadlineMs, nullptr);
    MSG message;
    while (!done()) {
      if (GetMessageW(&message, nullptr, 0, 0) <= 0 || IsDeadline(message)) break;
      DispatchMessageW(&message);
    }
    KillTimer(loop_->GetWindow(), kDeadlineTimer);
    return done();
  }

  // Takes the next wake-up message off the queue without running its entry.
  bool TakeWakeUp(MSG* wakeUp) {
    SetTimer(loop_->GetWindow(), kDeadlineTimer, kDeadlineMs, nullptr);
    bool taken = false;
    while (!taken) {
      if (GetMessageW(wakeUp, nullptr, 0, 0) <= 0 || IsDeadline(*wakeUp)) break;
      if (wakeUp->message == kDispatch) {
        taken = true;
      } else {
        DispatchMessageW(wakeUp);
      }
    }
    KillTimer(loop_->GetWindow(), kDeadlineTimer);
    return taken;
  }

  // `velora-device reg set HKCU "Software\Zeq\Velora" NAME TYPE VALUE` in another process.
  int SetFromAnotherProgram(const std::string& name, const std::string& type, const std::string& value) {
    return RunProgram({ProgramPath("velora-device"),
                       "--device",
                       device_.path().string(),
                       "reg",
                       "set",
                       "HKCU",
                       "Software\\Zeq\\Velora",
                       name,
                       type,
                       value})
        .exitCode;
  }

  TempDeviceRoot device_;

 private:
  static bool IsDeadline(const MSG& message) { return message.message == WM_TIMER && message.wParam == kDeadlineTimer; }
};

}  // namespace velora::testing
