// A process's start names it for good: the same while it runs, and ended
// once it has, whether or not it has been reaped yet. A reader that cannot
// look learns nothing, and never takes a running process for an ended one.
#include "platform/ce/kernel/process_start.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/test_deadline.h"

namespace {

using State = ce::ProcessStart::State;

TEST(ProcessStartTimeTest, ARunningProcessKeepsItsStartAndAnEndedOneHasNone) {
  const auto mine = ce::ReadProcessStart(getpid());
  ASSERT_TRUE(mine.running());
  EXPECT_EQ(ce::ReadProcessStart(getpid()).start, mine.start);
  EXPECT_EQ(ce::OwnProcessStart(), mine.start);

  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  const auto childStart = ce::ReadProcessStart(child);
  ASSERT_TRUE(childStart.running());
  EXPECT_GE(childStart.start, mine.start);
  kill(child, SIGKILL);
  // Ended and not yet reaped: a zombie runs no more.
  EXPECT_TRUE(velora::testing::PollUntil([&] { return ce::ReadProcessStart(child).ended(); }));
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(ce::ReadProcessStart(child).ended());
  for (const pid_t none : {pid_t{0}, pid_t{-1}, pid_t{0x7FFFFFF0}}) EXPECT_TRUE(ce::ReadProcessStart(none).ended()) << none;
}

// Run in a child of its own: the limit and the unread start stay there.
TEST(ProcessStartTimeTest, AReaderWithoutDescriptorsLearnsNothingAndReadsItsOwnStartOnceItCan) {
  const pid_t child = fork();
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit none{0, limit.rlim_max};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(10);
    const auto other = ce::ReadProcessStart(getppid());
    if (other.state != State::kUnknown || other.error != EMFILE) _exit(11);
    if (ce::OwnProcessStart().has_value()) _exit(12);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(13);
    const auto own = ce::ReadProcessStart(getpid());
    if (!own.running() || ce::OwnProcessStart() != own.start) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
