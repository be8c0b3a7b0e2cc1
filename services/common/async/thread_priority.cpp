#include "services/common/async/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "platform/ce/debug_output.h"

namespace Velora::IO {
namespace {

// Nice values of the levels around Normal; Idle is a scheduling class instead.
int NiceOf(TaskPriority::Value priority) {
  switch (priority) {
    case TaskPriority::TimeCritical: return -15;
    case TaskPriority::Highest: return -10;
    case TaskPriority::AboveNormal: return -5;
    case TaskPriority::BelowNormal: return 5;
    case TaskPriority::Lowest: return 10;
    case TaskPriority::AboveIdle: return 15;
    default: return 0;
  }
}

std::atomic<bool> g_riseRefusalReported{false};

}  // namespace

bool ApplyThreadPriority(TaskPriority::Value priority) {
  if (priority == TaskPriority::Idle) {
    const sched_param parameters{};
    return sched_setscheduler(0, SCHED_IDLE, &parameters) == 0;
  }
  const int nice = NiceOf(priority);
  if (nice == 0) return priority == TaskPriority::Normal;
  // On Linux a thread's nice value is its own: PRIO_PROCESS with the
  // thread's id changes this thread alone.
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) == 0) return true;
  if (nice < 0 && !g_riseRefusalReported.exchange(true)) {
    ce::WriteDebugText(u"AsyncTask: raising a thread's priority is not permitted; it runs at Normal\n");
  }
  return false;
}

}  // namespace Velora::IO
