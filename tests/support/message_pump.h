// Handles the calling thread's messages until a condition holds or the time
// is up; a thread timer wakes the wait so that the deadline is seen even
// when nothing arrives.
#pragma once

#include <chrono>
#include <functional>

#include "platform/ce/windows/windows.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = TestDeadline()) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const uintptr_t timer = SetTimer(nullptr, 0, 20, nullptr);
  MSG message;
  while (!done() && std::chrono::steady_clock::now() < deadline && GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, timer);
  return done();
}

}  // namespace velora::testing
