// The signals that ask a command to stop (SIGTERM, SIGINT, SIGHUP), held
// back while a command makes something it must not leave half-made: the
// command looks for one between its steps, takes back what it made and
// ends with its own line rather than being ended halfway. No handler is
// installed; a held signal waits in the process until it is looked for.
#pragma once

#include <signal.h>

namespace velora::device {

class HeldStopSignals {
 public:
  // Holds them back in the calling thread and in every thread it starts
  // after: made before the command starts any thread, so that none of them
  // takes a signal in its stead.
  HeldStopSignals();
  // Lets them through again: one that came after the last look ends the
  // program as it would have.
  ~HeldStopSignals();
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;

  // The name of a stop signal that came since the last look ("SIGTERM"),
  // taken so that it no longer waits; null when none came.
  const char* Came();

 private:
  // The stop signals held back: those not ignored when it was made.
  sigset_t held_{};
  // The mask in force before, restored on the way out.
  sigset_t before_{};
};

}  // namespace velora::device
