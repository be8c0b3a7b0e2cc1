// The shell of a user whose /proc is mounted with hidepid=1, beside a stale
// record of pid 1 (root's, so its entry is closed to the user): it shows its
// home page, and the device's programs find and reach it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/kernel/pid_namespace.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/hidden_proc.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::kHiddenProcUser;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;

class HiddenProcShellTest : public velora::testing::ProgramTest {
 protected:
  void TearDown() override {
    if (shell_ && shell_->Running()) shell_->Kill(SIGKILL);
  }

  // The words run as the hidden /proc's user.
  static std::vector<std::string> AsHiddenUser(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("test-hidepid-user"), std::to_string(kHiddenProcUser)});
    return words;
  }

  ProcessResult HiddenDevice(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return velora::testing::RunProgram(AsHiddenUser(words));
  }

  std::unique_ptr<ChildProcess> shell_;
};

TEST_F(HiddenProcShellTest, TheShellShowsItsHomePageAndIsReachedBesideAStaleRecordOfPidOne) {
  if (!velora::testing::HiddenProcAvailable()) GTEST_SKIP() << "a mount namespace and another user need root";
  const std::filesystem::path windows = ce::RunDirectory() / "windows";
  ASSERT_TRUE(ce::MakePrivateFolder(windows));
  const std::filesystem::path stale = windows / (ce::NameOf({1, 12345, ce::OwnPidNamespace()}) + ".windows");
  std::ofstream(stale) << "left";
  ASSERT_TRUE(velora::testing::GiveTreeTo(device_.path(), kHiddenProcUser));

  shell_ = std::make_unique<ChildProcess>(AsHiddenUser(Velora()));
  ASSERT_TRUE(shell_->WaitForErrorOutput(velora::testing::kStarted)) << shell_->ErrorOutput();

  const ProcessResult list = HiddenDevice({"window", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("Velora\tpid "), std::string::npos) << list.out;
  EXPECT_FALSE(std::filesystem::exists(stale));
  const ProcessResult home = HiddenDevice({"send", "home"});
  EXPECT_EQ(home.exitCode, 0) << home.err;
  ASSERT_EQ(HiddenDevice({"send", "close"}).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

}  // namespace
