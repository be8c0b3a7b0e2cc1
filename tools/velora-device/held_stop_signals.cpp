#include "tools/velora-device/held_stop_signals.h"

#include <pthread.h>

#include <ctime>

#include "platform/ce/velora_assert.h"

namespace velora::device {

HeldStopSignals::HeldStopSignals() {
  sigemptyset(&held_);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // One the program was started ignoring (nohup's SIGHUP) stays ignored:
    // held back, it would wait to be looked for instead.
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) sigaddset(&held_, signal);
  }
  const int blocked = pthread_sigmask(SIG_BLOCK, &held_, nullptr);
  // Fails only for a bad argument.
  VELORA_ASSERT(blocked == 0);
}

const char* HeldStopSignals::Came() {
  const timespec now{};
  switch (sigtimedwait(&held_, nullptr, &now)) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return nullptr;
  }
}

}  // namespace velora::device
