// The shell on a device root it cannot run on: one that is not there (a typo
// in --device), a folder with no device in it, or one whose path is longer
// than its databases allow. It ends at once with one line and a status of
// its own, before it makes anything.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/program/unusable_device_root.h"
#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using velora::testing::DeviceTest;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
using velora::testing::TempDeviceRoot;

ProcessResult Shell(const fs::path& root) { return RunProgram({ProgramPath("velora"), "--device", root.string()}); }

using UnusableDeviceRootTest = DeviceTest;

TEST_F(UnusableDeviceRootTest, AMissingRootIsNamedWithHowToMakeOneAndNothingIsMade) {
  const fs::path missing = device_.path() / "typo" / "phone";
  const ProcessResult shell = Shell(missing);
  EXPECT_EQ(shell.exitCode, Velora::Program::kUnusableDeviceRootStatus);
  EXPECT_EQ(shell.err,
            "velora: there is no device root at " + missing.string() + "; make one with: velora-device --device " +
                missing.string() + " init\n");
  EXPECT_FALSE(fs::exists(device_.path() / "typo"));
}

// Refused as a missing root is, with nothing written there, so that the
// init the line gives then makes the device.
TEST_F(UnusableDeviceRootTest, AnEmptyFolderIsRefusedAsAMissingRootAndLeftEmpty) {
  const fs::path empty = device_.path() / "empty";
  fs::create_directory(empty);
  const ProcessResult shell = Shell(empty);
  EXPECT_EQ(shell.exitCode, Velora::Program::kUnusableDeviceRootStatus);
  EXPECT_EQ(shell.err,
            "velora: there is no device in " + empty.string() + "; make one with: velora-device --device " +
                empty.string() + " init\n");
  EXPECT_TRUE(fs::is_empty(empty));
  const ProcessResult init = RunProgram({ProgramPath("velora-device"), "--device", empty.string(), "init"});
  EXPECT_EQ(init.exitCode, 0) << init.err;
}

TEST_F(UnusableDeviceRootTest, ARootLongerThanItsDatabasesAllowIsRefusedBeforeAnythingIsMade) {
  const TempDeviceRoot root(600);
  ASSERT_EQ(root.path().native().size(), 600u);
  const ProcessResult shell = Shell(root.path());
  EXPECT_EQ(shell.exitCode, Velora::Program::kUnusableDeviceRootStatus);
  EXPECT_EQ(shell.err, "velora: the device root's path is 600 bytes long, over the 450 that its databases allow\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{(root.path() / "fs").string(), (root.path() / "run").string()}));
}

}  // namespace
