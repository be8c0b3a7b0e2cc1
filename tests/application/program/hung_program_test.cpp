// A program of the phone hangs with its window listener full (senders gave
// up on it until it took no connection any more): velora-device still says
// at once that no shell runs, the shell starts beside it and reaches its
// home page, and a key the shell hands to the Today window (a look-up that
// asks the hung program too) reaches that window and leaves the shell
// answering.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/window_socket.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;

class HungProgramTest : public velora::testing::ProgramTest {
 protected:
  void SetUp() override {
    hung_ = velora::testing::StartHungProgram(device_.path(), "VeloraHungProgram", "Hung");
    ASSERT_NE(hung_, nullptr);
  }

  void TearDown() override {
    if (todayOpen_) Device({"window", "close", "DesktopExplorerWindow"});
    if (shell_ && shell_->Running()) Device({"send", "close"});
    if (shell_) shell_->Wait();
  }

  std::unique_ptr<ChildProcess> hung_;
  std::unique_ptr<ChildProcess> shell_;
  bool todayOpen_ = false;
};

TEST_F(HungProgramTest, TheShellStartsBesideItAndAKeyItForwardsLeavesItAnswering) {
  const ProcessResult noShell = Device({"send", "message", "0", "0", "0"});
  EXPECT_NE(noShell.exitCode, 0);
  EXPECT_NE(noShell.err.find("no shell is running"), std::string::npos) << noShell.err;

  shell_ = std::make_unique<ChildProcess>(Velora());
  ASSERT_TRUE(shell_->WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell_->ErrorOutput();

  const ProcessResult opened = Device({"window", "open", "DesktopExplorerWindow"});
  ASSERT_EQ(opened.exitCode, 0) << opened.err;
  todayOpen_ = true;
  ASSERT_EQ(Device({"send", "key", "88"}).exitCode, 0);
  EXPECT_TRUE(AwaitJournal("window DesktopExplorerWindow 258 88 1"));

  const ProcessResult answered = Device({"send", "message", "0", "0", "0"});
  EXPECT_EQ(answered.exitCode, 0) << answered.err;
  EXPECT_EQ(answered.out, "0\n");
  EXPECT_TRUE(hung_->Running());
}

}  // namespace
