// Whether a process can take `count` more descriptors: asked in a child whose
// limit leaves exactly that many free above its standard three, so that the
// answer turns at the limit, and asked twice, so that the probe shows it gives
// back what it took.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/kernel/descriptor_room.h"

namespace {

// The child's exit status: 0 when every answer was as expected, else the
// number of the first that was not.
int AskAtTheLimit(int free) {
  close_range(3, ~0U, 0);
  const rlimit limit{static_cast<rlim_t>(3 + free), static_cast<rlim_t>(3 + free)};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
  if (ce::DescriptorShortage(free) != ERROR_SUCCESS) return 2;
  if (ce::DescriptorShortage(free) != ERROR_SUCCESS) return 3;
  if (ce::DescriptorShortage(free + 1) != ERROR_TOO_MANY_OPEN_FILES) return 4;
  if (ce::DescriptorShortage(free) != ERROR_SUCCESS) return 5;
  return 0;
}

class DescriptorRoomTest : public ::testing::TestWithParam<int> {};

TEST_P(DescriptorRoomTest, TellsWhetherThatManyAreFreeAndGivesThemBack) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(AskAtTheLimit(GetParam()));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Free, DescriptorRoomTest, ::testing::Values(1, 4, 8));

}  // namespace
