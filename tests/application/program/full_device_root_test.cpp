// The shell on a device root whose disk is full, as a phone's storage fills
// up between two starts: the start ends before its window with one line that
// names the full disk, not in a store's failure with a crash's status, and
// nothing stored is lost.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/small_filesystem.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
using velora::testing::SmallFilesystem;

// Room for the device, its stores' logs and the shell's run files.
constexpr size_t kDeviceBytes = 16 * 1024 * 1024;

class FullDeviceRootTest : public velora::testing::ProgramTest {};

TEST_F(FullDeviceRootTest, AShellStartedOnAFullDiskEndsNamingItAndNothingStoredIsLost) {
  const std::filesystem::path root = device_.path() / "small";
  SmallFilesystem disk(root, kDeviceBytes);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  const auto device = [&root](std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", (root / "phone").string()});
    return RunProgram(words);
  };
  const std::vector<std::string> shell = {ProgramPath("velora"), "--device", (root / "phone").string()};
  const ProcessResult init = device({"init"});
  ASSERT_EQ(init.exitCode, 0) << init.err;
  {
    ChildProcess first(shell);
    ASSERT_TRUE(first.WaitForErrorOutput(velora::testing::kStarted)) << first.ErrorOutput();
    ASSERT_EQ(device({"send", "close"}).exitCode, 0);
    ASSERT_EQ(first.Wait().exitCode, 0) << first.ErrorOutput();
  }
  disk.Fill();

  ChildProcess second(shell);
  const ProcessResult ended = second.Wait();
  // A start that fails before its window ends as every such start does.
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_NE(ended.err.find(" is full (error 112): the shell cannot open its stores; the shell ends\n"),
            std::string::npos)
      << ended.err;
  EXPECT_EQ(ended.err.find("runs without it"), std::string::npos) << ended.err;
  EXPECT_EQ(ended.err.find("PoomDatabase"), std::string::npos) << ended.err;

  disk.Free();
  const ProcessResult landscape = device({"reg", "get", "HKCU", "Software\\Zeq\\Velora", "EnableLandscape"});
  EXPECT_EQ(landscape.out, "false\n") << landscape.err;
}

}  // namespace
