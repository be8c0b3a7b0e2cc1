// A process's start names it for good: the same while it runs, none once it
// has ended, whether or not it has been reaped yet.
#include "platform/ce/kernel/process_start.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/test_deadline.h"

namespace {

TEST(ProcessStartTimeTest, ARunningProcessKeepsItsStartAndAnEndedOneHasNone) {
  const auto mine = ce::ProcessStartTime(getpid());
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(ce::ProcessStartTime(getpid()), mine);

  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  const auto childStart = ce::ProcessStartTime(child);
  ASSERT_TRUE(childStart.has_value());
  EXPECT_GE(*childStart, *mine);
  kill(child, SIGKILL);
  // Ended and not yet reaped: a zombie runs no more.
  EXPECT_TRUE(velora::testing::PollUntil([&] { return !ce::ProcessStartTime(child).has_value(); }));
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(ce::ProcessStartTime(child).has_value());
  for (const pid_t none : {pid_t{0}, pid_t{-1}, pid_t{0x7FFFFFF0}}) EXPECT_FALSE(ce::ProcessStartTime(none)) << none;
}

}  // namespace
