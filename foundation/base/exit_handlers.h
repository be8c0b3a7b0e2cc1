// Exit handlers that owners register at run time, when an object of theirs
// that lives until exit is first built. At a normal exit they run before
// the program's table of globals is torn down, last registered first; a
// process that the crash filter ends runs none of them.
#pragma once

namespace Velora {

struct ExitHandler {
  const char* name;  // what the handler ends, for the exit trace
  void (*run)();
};

// Any thread.
void RegisterExitHandler(ExitHandler handler);

// Runs every registered handler once, last registered first, those that a
// running handler registers too, and forgets them; `announce` (when set) is
// called with each handler just before it runs. No lock is held while a
// handler runs.
void RunExitHandlers(void (*announce)(const ExitHandler&));

}  // namespace Velora
