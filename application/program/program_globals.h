// The program's globals, set up in one fixed order before WinMain and torn
// down in the reverse order after it returns normally; a process that the
// crash filter ends runs no exit handler. Each step writes "globals - N
// NAME" to the debug output when it runs and "globals - exit N NAME" when its
// exit handler runs, so that a run shows the order.
#pragma once

#include <span>

namespace Velora::Program {

struct GlobalStep {
  int number;  // the step's place in the platform's order
  const char* name;
  void (*initialise)();  // builds the global; null when it starts empty
  void (*release)();     // the exit handler
  // Runs before every other exit handler: a surviving application still
  // uses the globals of later steps while it is deleted.
  bool releasedFirst;
};

// The steps of this build, in order.
std::span<const GlobalStep> ProgramGlobals();

// Runs each step's initialiser in order and registers its exit handler.
void InitialiseGlobals(std::span<const GlobalStep> steps);
// Runs the registered exit handlers, those released first before the rest,
// the rest last-registered first, and forgets them.
void ReleaseGlobals();

}  // namespace Velora::Program
