// The program's globals, set up in one fixed order before WinMain and torn
// down in the reverse order after it returns normally, after the exit
// handlers that owners registered at run time (exit_handlers.h); a process
// that the crash filter ends runs no exit handler. Each step writes "globals
// - N NAME" to the debug output when it runs and "globals - exit N NAME" when
// its exit handler runs, and each handler registered at run time "globals -
// exit NAME", so that a run shows the order.
#pragma once

#include <span>

namespace Velora::Program {

// When a step's exit handler runs.
enum class ExitTurn {
  // In the platform's turn: after the handlers registered at run time, the
  // step built last released first.
  kReversed,
  // Before every other exit handler, those registered at run time too: a
  // surviving application still uses what they release while it is deleted.
  kFirst,
  // Right after the handlers registered at run time, before the reversed
  // ones: a thread that posts to the dispatcher stops before the dispatcher
  // registry goes, and after the lists that hold its requests have ended.
  kEarly,
};

struct GlobalStep {
  int number;  // the step's place in the platform's order
  const char* name;
  void (*initialise)();  // builds the global; null when it starts empty
  void (*release)();     // the exit handler
  ExitTurn turn;
};

// The steps of this build, in order.
std::span<const GlobalStep> ProgramGlobals();

// Runs each step's initialiser in order and registers its exit handler.
void InitialiseGlobals(std::span<const GlobalStep> steps);
// Runs the steps' exit handlers and those registered at run time, each in
// its turn (ExitTurn), and forgets them.
void ReleaseGlobals();

}  // namespace Velora::Program
