// An exception that nothing catches, on any thread of a program without the
// shell's crash filter, ends it with one line that names the reason and with
// the status the program chose: never an abort, which says nothing a user
// can act on.
#include "platform/ce/kernel/uncaught_end.h"

#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr int kUncaughtEndStatus = 3;

struct UncaughtCase {
  const char* name;
  void (*raise)();
  // The whole of standard error, as a regular expression.
  const char* said;

  friend void PrintTo(const UncaughtCase& c, std::ostream* out) { *out << c.name; }
};

class UncaughtEndDeathTest : public ::testing::TestWithParam<UncaughtCase> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(UncaughtEndDeathTest, AnotherThreadsExceptionEndsTheProgramWithOneLineAndItsStatus) {
  EXPECT_EXIT(
      {
        ce::EndOnUncaught("velora-probe", kUncaughtEndStatus);
        std::thread(GetParam().raise).join();
      },
      ::testing::ExitedWithCode(kUncaughtEndStatus),
      GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncaughtEndDeathTest,
    ::testing::Values(
        UncaughtCase{"Message",
                     [] { throw std::runtime_error("the sample cannot be read"); },
                     "^velora-probe: the sample cannot be read\n$"},
        UncaughtCase{"NotAStdException", [] { throw 7; }, "^velora-probe: an unknown c\\+\\+ exception was thrown\n$"},
        // std::terminate with no exception in flight.
        UncaughtCase{"JoinableThreadDestroyed",
                     [] { std::thread unjoined([] {}); },
                     "^velora-probe: an error that nothing caught ended it\n$"}),
    [](const auto& info) { return std::string(info.param.name); });

// A program that knows its own exceptions better gives the reason itself.
TEST(UncaughtEndTextDeathTest, TheProgramsOwnTextGivesTheReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ce::EndOnUncaught("velora-probe", kUncaughtEndStatus, [](const std::exception_ptr& failure) {
          return "told by the program: " + ce::ThrownWhat(failure);
        });
        std::thread([] { throw std::runtime_error("boom"); }).join();
      },
      ::testing::ExitedWithCode(kUncaughtEndStatus),
      "^velora-probe: told by the program: boom\n$");
}

}  // namespace
