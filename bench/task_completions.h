// Counts the completions of background tasks and how many succeeded, for a
// bench that connects it to each task's OnComplete.
#pragma once

#include "foundation/lua/script_object.h"

namespace velora::bench {

struct TaskCompletions {
  int completed = 0;
  int succeeded = 0;
  void Completed(zentrix::SwigScriptObject, int result) {
    ++completed;
    succeeded += result;
  }
};

}  // namespace velora::bench
