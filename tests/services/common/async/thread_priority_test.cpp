// A thread's priority: a rise above Normal without the right to raise it
// leaves the thread at Normal and is reported once.
#include "services/common/async/thread_priority.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/ce/debug_output.h"

namespace {

using Velora::IO::ApplyThreadPriority;
using Velora::IO::TaskPriority;

// Capabilities belong to a thread: this one gives up raising priorities.
bool DropRaisingRight() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
  return syscall(SYS_capset, &header, data) == 0;
}

TEST(ThreadPriority, ARiseWithoutTheRightStaysAtNormalAndIsReportedOnce) {
  ce::DebugOutputCapture output(true);
  struct Seen {
    bool dropped = false;
    bool applied[2] = {true, true};
    int nice = -100;
    int ownNice = -100;
  } seen;
  std::thread([&seen] {
    seen.ownNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    seen.dropped = DropRaisingRight();
    seen.applied[0] = ApplyThreadPriority(TaskPriority::AboveNormal);
    seen.applied[1] = ApplyThreadPriority(TaskPriority::Highest);
    seen.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  }).join();
  ASSERT_TRUE(seen.dropped);
  EXPECT_FALSE(seen.applied[0]);
  EXPECT_FALSE(seen.applied[1]);
  EXPECT_EQ(seen.nice, seen.ownNice);
  EXPECT_EQ(output.Text(), u"AsyncTask: raising a thread's priority is not permitted; it runs at Normal\n");
}

}  // namespace
