// The signals that ask a command to stop (SIGTERM, SIGINT, SIGHUP), held
// back while a command makes something it must not leave half-made: the
// command looks for one between its steps, takes back what it made and
// ends with its own line rather than being ended halfway. No handler is
// installed; a held signal waits in the process until it is looked for.
//
// They stay held until the program ends: a command that has passed its last
// look has made its thing whole and ends with its own line and status 0,
// and a stop signal that comes after that look is never acted on (it goes
// with the process). So a command that holds them is the last thing its
// process does: velora-device runs one command a process.
#pragma once

#include <signal.h>

namespace velora::device {

class HeldStopSignals {
 public:
  // Holds them back in the calling thread and in every thread it starts
  // after, for the rest of the program: made before the command starts any
  // thread, so that none of them takes a signal in its stead.
  HeldStopSignals();
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;

  // The name of a stop signal that came since the last look ("SIGTERM"),
  // taken so that it no longer waits; null when none came.
  const char* Came();

 private:
  // The stop signals held back: those not ignored when it was made.
  sigset_t held_{};
};

}  // namespace velora::device
