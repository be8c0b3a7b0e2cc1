// The shell and the device's commands in different pid namespaces sharing
// one device root, as a container or `unshare -p` makes them: each finds and
// reaches the other, and neither removes the other's files.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;

constexpr char kUnshare[] = "/usr/bin/unshare";

class PidNamespaceShellTest : public velora::testing::ProgramTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0 || access(kUnshare, X_OK) != 0) GTEST_SKIP() << "a pid namespace needs root and unshare";
    if (velora::testing::RunProgram(InOwnPidNamespace({"/bin/true"})).exitCode != 0) {
      GTEST_SKIP() << "no pid namespace can be made here";
    }
  }

  void TearDown() override {
    if (shell_ && shell_->Running()) shell_->Kill(SIGKILL);
  }

  // The words run as pid 1 of a pid namespace of their own, with its /proc.
  static std::vector<std::string> InOwnPidNamespace(std::vector<std::string> words) {
    words.insert(words.begin(), {kUnshare, "--pid", "--fork", "--mount-proc", "--kill-child"});
    return words;
  }

  std::vector<std::string> DeviceWords(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return words;
  }

  std::unique_ptr<ChildProcess> shell_;
};

TEST_F(PidNamespaceShellTest, AShellInItsOwnNamespaceIsListedAndReachedFromOutside) {
  shell_ = std::make_unique<ChildProcess>(InOwnPidNamespace(Velora()));
  ASSERT_TRUE(shell_->WaitForErrorOutput(velora::testing::kStarted)) << shell_->ErrorOutput();
  const ProcessResult list = Device({"window", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("Velora\tpid 1"), std::string::npos) << list.out;
  const ProcessResult home = Device({"send", "home"});
  EXPECT_EQ(home.exitCode, 0) << home.err;
  ASSERT_EQ(Device({"send", "close"}).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

TEST_F(PidNamespaceShellTest, AShellOutsideIsListedAndReachedFromANamespaceOfItsOwn) {
  shell_ = std::make_unique<ChildProcess>(Velora());
  ASSERT_TRUE(shell_->WaitForErrorOutput(velora::testing::kStarted)) << shell_->ErrorOutput();
  const ProcessResult list = velora::testing::RunProgram(InOwnPidNamespace(DeviceWords({"window", "list"})));
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("Velora\tpid " + std::to_string(shell_->pid())), std::string::npos) << list.out;
  const ProcessResult home = velora::testing::RunProgram(InOwnPidNamespace(DeviceWords({"send", "home"})));
  EXPECT_EQ(home.exitCode, 0) << home.err;
  ASSERT_EQ(velora::testing::RunProgram(InOwnPidNamespace(DeviceWords({"send", "close"}))).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

}  // namespace
