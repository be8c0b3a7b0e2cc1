// The shell under a limit on its open descriptors, from one too low to make
// its window to one it starts in: it either starts fully (its home page
// shown, a ping answered, a close taken) or ends with a line that says it ran
// out of descriptors, and never with an exception of unknown kind.
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/window/window_messages.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;

constexpr char kHomeShownAtLimit[] = "Navigate in complete: Velora://home.page";

// Each said where the shell ran out: the window that could not be made, the
// room it keeps to serve others, or the failed call's
// HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES), with its words.
const std::vector<std::string> kRanOutOfDescriptors = {"out of descriptors (error 4)",
                                                       "failed: 0x80070004: out of descriptors"};

class DescriptorLimitTest : public velora::testing::ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    if (shell_ != nullptr && shell_->Running()) shell_->Kill(SIGKILL);
  }

  std::unique_ptr<ChildProcess> shell_;
};

TEST_P(DescriptorLimitTest, TheShellStartsFullyOrSaysItRanOutOfDescriptors) {
  const std::string limit = "--nofile=" + std::to_string(GetParam()) + ":" + std::to_string(GetParam());
  std::vector<std::string> words = Velora();
  words.insert(words.begin(), {"/usr/bin/prlimit", limit, "--"});
  shell_ = std::make_unique<ChildProcess>(words);

  if (!shell_->WaitForErrorOutput(kHomeShownAtLimit)) {
    const ProcessResult ended = shell_->Wait();
    EXPECT_EQ(ended.err.find("Unknown exception"), std::string::npos) << ended.err;
    bool named = false;
    for (const std::string& line : kRanOutOfDescriptors) named = named || ended.err.find(line) != std::string::npos;
    EXPECT_TRUE(named) << "no line says what ran out:\n" << ended.err;
    return;
  }
  // Started: the shell is reached, though a loaded machine may find it busy
  // with its start's descriptors a while.
  ProcessResult ping;
  EXPECT_TRUE(velora::testing::PollUntil([&] {
    ping = Device({"send", "message", "WMVeloraAppPing", "0", "5"});
    return ping.exitCode == 0;
  })) << ping.err;
  EXPECT_EQ(ping.out, std::to_string(5 ^ Velora::WindowMessages::kPingConstant) + "\n");
  const ProcessResult close = Device({"send", "close"});
  EXPECT_EQ(close.exitCode, 0) << close.err;
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

// Each step of the start runs out at some limit of these: the main window,
// the contacts store, its change follower, the configuration file, the room
// a started shell keeps to serve others; at 64 the shell starts fully.
INSTANTIATE_TEST_SUITE_P(Limits, DescriptorLimitTest,
                         ::testing::Values(13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                           32, 33, 34, 35, 36, 37, 38, 39, 40, 64));

}  // namespace
