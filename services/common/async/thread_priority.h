// Gives the calling thread a task priority. Linux has no free rise above the
// ordinary level: below Normal the thread's nice value grows, Idle runs it
// under SCHED_IDLE, and above Normal lowers the nice value only where the
// process may (CAP_SYS_NICE); where it may not, the thread stays at Normal
// and the first refusal is written to the debug output.
#pragma once

#include "services/common/async/task_priority.h"

namespace Velora::IO {

// Normal and values outside the table change nothing. Answers whether the
// thread now runs at the priority asked for.
bool ApplyThreadPriority(TaskPriority::Value priority);

}  // namespace Velora::IO
