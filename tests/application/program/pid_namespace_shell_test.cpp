// The shell and the device's commands in different pid namespaces sharing
// one device root, as a container or `unshare -p` makes them: each finds and
// reaches the other, sees what it publishes while it runs and never once it
// is killed, and neither removes the other's files.
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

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

  // Whether one line of `text` is `line` whole.
  static bool HasLine(const std::string& text, const std::string& line) {
    std::istringstream lines(text);
    for (std::string each; std::getline(lines, each);) {
      if (each == line) return true;
    }
    return false;
  }

  // What a reader in the shell's namespace or in its own sees of the shell's
  // scene and soft keys: both there while the shell runs.
  static void ExpectPublished(const ProcessResult& scene, const ProcessResult& softkeys) {
    EXPECT_EQ(scene.exitCode, 0) << scene.err;
    EXPECT_NE(scene.out.find("movie "), std::string::npos) << scene.out;
    EXPECT_EQ(softkeys.exitCode, 0) << softkeys.err;
  }

  std::unique_ptr<ChildProcess> shell_;
};

TEST_F(PidNamespaceShellTest, AShellInItsOwnNamespaceIsListedAndReachedFromOutside) {
  shell_ = std::make_unique<ChildProcess>(InOwnPidNamespace(Velora()));
  ASSERT_TRUE(shell_->WaitForErrorOutput(velora::testing::kStarted)) << shell_->ErrorOutput();
  const ProcessResult list = Device({"window", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_TRUE(HasLine(list.out, "Velora\tpid 1")) << list.out;
  ExpectPublished(Device({"scene"}), Device({"softkeys"}));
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
  EXPECT_TRUE(HasLine(list.out, "Velora\tpid " + std::to_string(shell_->pid()))) << list.out;
  ExpectPublished(velora::testing::RunProgram(InOwnPidNamespace(DeviceWords({"scene"}))),
                  velora::testing::RunProgram(InOwnPidNamespace(DeviceWords({"softkeys"}))));
  const ProcessResult home = velora::testing::RunProgram(InOwnPidNamespace(DeviceWords({"send", "home"})));
  EXPECT_EQ(home.exitCode, 0) << home.err;
  ASSERT_EQ(velora::testing::RunProgram(InOwnPidNamespace(DeviceWords({"send", "close"}))).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

// Killed, the shell leaves its scene, its soft keys and its socket; its pid
// is pid 1 of a namespace of its own, which means another process here.
TEST_F(PidNamespaceShellTest, AKilledShellOfAnotherNamespaceIsNotShown) {
  shell_ = std::make_unique<ChildProcess>(InOwnPidNamespace(Velora()));
  ASSERT_TRUE(shell_->WaitForErrorOutput(velora::testing::kStarted)) << shell_->ErrorOutput();
  ExpectPublished(Device({"scene"}), Device({"softkeys"}));
  // unshare's end kills the shell, as --kill-child asks.
  shell_->Kill(SIGKILL);
  shell_->Wait();
  ProcessResult scene;
  EXPECT_TRUE(velora::testing::PollUntil([&] {
    scene = Device({"scene"});
    return scene.exitCode != 0;
  })) << scene.out;
  // Nor once a reader of the windows, finding the shell ended, has taken
  // its socket away.
  const ProcessResult list = Device({"window", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  scene = Device({"scene"});
  EXPECT_EQ(scene.exitCode, 1) << scene.out;
  EXPECT_EQ(scene.err, "velora-device: no running shell has published a scene\n");
  const ProcessResult softkeys = Device({"softkeys"});
  EXPECT_EQ(softkeys.exitCode, 1) << softkeys.out;
  EXPECT_TRUE(std::filesystem::exists(device_.path() / "run" / "scene")) << "the reader removes no run file";
}

}  // namespace
