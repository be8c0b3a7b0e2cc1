// What a thread that could not be started stands for: the user's limit on
// processes, or the memory for its stack. The limits are set in forked
// children.
#include "platform/ce/kernel/thread_room.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"

namespace {

struct ShortageCase {
  const char* name;
  std::exception_ptr failure;
  DWORD shortage;
};

class ShortageOfTest : public ::testing::TestWithParam<ShortageCase> {};

TEST_P(ShortageOfTest, NamesWhatRanOutOrNothing) { EXPECT_EQ(ce::ShortageOf(GetParam().failure), GetParam().shortage); }

INSTANTIATE_TEST_SUITE_P(
    Failures, ShortageOfTest,
    ::testing::Values(
        // What std::thread throws when it cannot start one, with memory to spare here.
        ShortageCase{"NoThread",
                     std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))),
                     ERROR_MAX_THRDS_REACHED},
        ShortageCase{"NoMemoryAsASystemError",
                     std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::not_enough_memory))),
                     ERROR_NOT_ENOUGH_MEMORY},
        ShortageCase{"BadAlloc", std::make_exception_ptr(std::bad_alloc()), ERROR_NOT_ENOUGH_MEMORY},
        ShortageCase{"AnotherSystemError",
                     std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::invalid_argument))),
                     ERROR_SUCCESS},
        // Another category's code 11 is no EAGAIN.
        ShortageCase{"AnotherCategory",
                     std::make_exception_ptr(std::system_error(11, std::future_category())),
                     ERROR_SUCCESS},
        ShortageCase{"NoSystemError", std::make_exception_ptr(std::runtime_error("boom")), ERROR_SUCCESS},
        ShortageCase{"NothingThrown", std::exception_ptr(), ERROR_SUCCESS}),
    [](const auto& info) { return std::string(info.param.name); });

// The child's exit status is the answer, or 255 where the set-up failed.
int InChild(int (*body)()) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(ThreadShortageTest, WithoutRoomForAStackItIsMemory) {
  EXPECT_EQ(InChild([] {
              const rlimit none{0, 0};
              if (setrlimit(RLIMIT_AS, &none) != 0) return 255;
              return static_cast<int>(ce::ThreadShortage());
            }),
            ERROR_NOT_ENOUGH_MEMORY);
}

TEST(ThreadShortageTest, WithRoomForAStackItIsTheLimitOnProcesses) {
  EXPECT_EQ(ce::ThreadShortage(), static_cast<DWORD>(ERROR_MAX_THRDS_REACHED));
}

}  // namespace
