// Whether a process can take `count` more descriptors: asked in a child whose
// limit leaves exactly that many free above its standard three, so that the
// answer turns at the limit, and asked twice, so that the probe shows it gives
// back what it took; a reserve of them asked the same way.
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

// A reserve holds its descriptors from what is opened meanwhile, and gives
// them back when it goes; one that cannot hold them all holds none.
int ReserveAtTheLimit(int free) {
  close_range(3, ~0U, 0);
  const rlimit limit{static_cast<rlim_t>(3 + free), static_cast<rlim_t>(3 + free)};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
  {
    const ce::DescriptorReserve reserve(free);
    if (reserve.error() != ERROR_SUCCESS) return 2;
    if (ce::DescriptorShortage() != ERROR_TOO_MANY_OPEN_FILES) return 3;
  }
  if (ce::DescriptorShortage(free) != ERROR_SUCCESS) return 4;
  {
    const ce::DescriptorReserve tooMany(free + 1);
    if (tooMany.error() != ERROR_TOO_MANY_OPEN_FILES) return 5;
    if (ce::DescriptorShortage(free) != ERROR_SUCCESS) return 6;
  }
  return 0;
}

int InChild(int (*body)(int), int free) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body(free));
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class DescriptorRoomTest : public ::testing::TestWithParam<int> {};

TEST_P(DescriptorRoomTest, TellsWhetherThatManyAreFreeAndGivesThemBack) {
  EXPECT_EQ(InChild(&AskAtTheLimit, GetParam()), 0);
}

TEST_P(DescriptorRoomTest, AReserveHoldsThemAllOrNone) { EXPECT_EQ(InChild(&ReserveAtTheLimit, GetParam()), 0); }

INSTANTIATE_TEST_SUITE_P(Free, DescriptorRoomTest, ::testing::Values(1, 4, 8));

}  // namespace
