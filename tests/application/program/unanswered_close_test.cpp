// A shell whose UI thread is held by a script looping forever never reads the
// close a signal posts: a second signal, or the first left unanswered for five
// seconds, must still end it.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "application/program/close_on_signals.h"
#include "tests/application/program/program_fixture.h"
#include "tools/velora-movie/pack.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramTest;
using namespace std::chrono_literals;

// What the home page writes just before its loop.
constexpr char kLooping[] = "the home page loops forever\n";

class UnansweredCloseTest : public ProgramTest {
 protected:
  // The sample phone with a home page whose script never returns.
  UnansweredCloseTest() {
    const auto source = device_.path() / "looping";
    std::filesystem::create_directories(source);
    std::ofstream(source / "manifest.json") << R"({
  "name": "Pages",
  "libraries": [{"name": "Pages", "characters": [{"name": "HomePage", "script": "home.lua"}]}],
  "locales": {"en-us": {}}
})";
    std::ofstream(source / "home.lua") << R"(io.stderr:write("the home page loops forever\n") io.stderr:flush()
while true do end
)";
    std::string error;
    const auto packed = velora::movie::PackMovieDirectory(source, error);
    if (!packed) {
      ADD_FAILURE() << "packing the looping page: " << error;
      return;
    }
    std::ofstream(ProgramFile("Pages.nuvex"), std::ios::binary | std::ios::trunc) << *packed;
  }
};

struct SignalPair {
  const char* name;
  int first;
  int second;
};

class SecondSignalTest : public UnansweredCloseTest, public ::testing::WithParamInterface<SignalPair> {};

TEST_P(SecondSignalTest, EndsTheStuckShellAtOnce) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kLooping)) << shell.ErrorOutput();
  shell.Kill(GetParam().first);
  // Two signals of a kind pending together would be one.
  ASSERT_TRUE(shell.WaitForSignalTaken(GetParam().first)) << shell.ErrorOutput();
  shell.Kill(GetParam().second);
  const ProcessResult result = shell.Wait(3s);
  EXPECT_EQ(result.exitCode, Velora::Program::kUnansweredCloseStatus) << result.err;
  EXPECT_NE(result.err.find("veloramain - The shell did not answer its close before another signal: ended at once\n"),
            std::string::npos)
      << result.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, SecondSignalTest,
                         ::testing::Values(SignalPair{"TermTwice", SIGTERM, SIGTERM},
                                           SignalPair{"InterruptTwice", SIGINT, SIGINT},
                                           SignalPair{"InterruptThenTerm", SIGINT, SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// Waits out the answer time by design.
TEST_F(UnansweredCloseTest, OneSignalLeftUnansweredEndsTheShellAfterFiveSeconds) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kLooping)) << shell.ErrorOutput();
  const auto sent = std::chrono::steady_clock::now();
  shell.Kill(SIGTERM);
  const ProcessResult result = shell.Wait();
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 5s);
  EXPECT_EQ(result.exitCode, Velora::Program::kUnansweredCloseStatus) << result.err;
  EXPECT_NE(result.err.find("veloramain - The shell did not answer its close within 5 s: ended at once\n"),
            std::string::npos)
      << result.err;
}

}  // namespace
