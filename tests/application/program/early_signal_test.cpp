// A closing signal sent while the shell's libraries are still being loaded,
// long before its own code runs, still closes it through its close path.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramTest;

// The shell links Lua and its own starter does not: once the library is
// mapped, the shell is being loaded.
constexpr char kShellLibrary[] = "liblua5.1";

bool Maps(pid_t pid, const std::string& library) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

struct EarlySignal {
  const char* name;
  int signal;
};

void PrintTo(const EarlySignal& c, std::ostream* out) { *out << c.name; }

class EarlySignalTest : public ProgramTest, public ::testing::WithParamInterface<EarlySignal> {};

TEST_P(EarlySignalTest, SentWhileTheShellIsLoadedClosesItCleanly) {
  ChildProcess shell(Velora());
  // Looked at without a pause: the loading is over in a few milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
  while (!Maps(shell.pid(), kShellLibrary)) {
    ASSERT_TRUE(shell.Running()) << shell.ErrorOutput();
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
  }
  shell.Kill(GetParam().signal);
  const ProcessResult result = shell.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, EarlySignalTest,
                         ::testing::Values(EarlySignal{"Term", SIGTERM}, EarlySignal{"Interrupt", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
