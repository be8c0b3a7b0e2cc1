// The shell and a program beside it on a device root as deep as a project
// folder in a user's home makes it, far longer than a socket's address
// holds: the shell says nothing of an unreachable run folder, and its ping,
// the Home key, a second start's page, a window above it and the close all
// reach it as on a short root.
#include <signal.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/files/device_root.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::RunProgram;
using velora::testing::TestDeadline;

constexpr char kHome[] = "Navigate in complete: Velora://home.page";
constexpr char kCalls[] = "Navigate in complete: Velora://calls.page";

class LongDeviceRootTest : public velora::testing::ProgramTest, public ::testing::WithParamInterface<size_t> {
 protected:
  LongDeviceRootTest() : ProgramTest(GetParam()) {}

  void TearDown() override {
    if (notesOpen_) Device({"window", "close", "Notes"});
    if (shell_ && shell_->Running()) shell_->Kill(SIGKILL);
  }

  std::unique_ptr<ChildProcess> shell_;
  bool notesOpen_ = false;
};

TEST_P(LongDeviceRootTest, TheShellAndAProgramBesideItAreReached) {
  ASSERT_GE(device_.path().native().size(), GetParam());
  shell_ = std::make_unique<ChildProcess>(Velora());
  ASSERT_NE(StartFirst(*shell_), nullptr) << shell_->ErrorOutput();
  ASSERT_TRUE(shell_->WaitForErrorOutput(kHome)) << shell_->ErrorOutput();
  EXPECT_EQ(shell_->ErrorOutput().find("no other program can reach the shell"), std::string::npos)
      << shell_->ErrorOutput();

  const ProcessResult ping = Device({"send", "message", "WMVeloraAppPing", "0", "5"});
  EXPECT_EQ(ping.exitCode, 0) << ping.err;
  EXPECT_EQ(ping.out, std::to_string(5 ^ Velora::WindowMessages::kPingConstant) + "\n");

  const ProcessResult second = RunProgram(Velora({"--switchtopage", "Velora://calls.page"}));
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.err.find("No running shell"), std::string::npos) << second.err;
  ASSERT_TRUE(shell_->WaitForErrorOutput(kCalls)) << shell_->ErrorOutput();

  // A window of another program above the shell: Home asks it to go, and it
  // goes, before the shell shows its home page again.
  const ProcessResult opened = Device({"window", "open", "Notes", "--owner", "shell"});
  ASSERT_EQ(opened.exitCode, 0) << opened.err;
  notesOpen_ = true;
  const size_t from = shell_->ErrorOutput().size();
  const ProcessResult home = Device({"send", "home"});
  EXPECT_EQ(home.exitCode, 0) << home.err;
  EXPECT_TRUE(AwaitJournal("window Notes 16 0 0")) << "WM_CLOSE reached the program";
  EXPECT_TRUE(AwaitJournal("window Notes 2 0 0")) << "the window went";
  notesOpen_ = false;
  EXPECT_TRUE(shell_->WaitForErrorOutput(kHome, TestDeadline(), from)) << shell_->ErrorOutput();

  const ProcessResult close = Device({"send", "close"});
  EXPECT_EQ(close.exitCode, 0) << close.err;
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

// Just past where a socket's whole path fits, well past it, and the longest
// root that the databases allow.
INSTANTIATE_TEST_SUITE_P(Lengths, LongDeviceRootTest, ::testing::Values(85, 240, ce::kLongestDeviceRoot));

}  // namespace
