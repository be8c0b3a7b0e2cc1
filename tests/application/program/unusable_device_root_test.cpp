// The shell on a device root it cannot run on: one that is not there (a typo
// in --device) or one whose path is longer than its databases allow. It ends
// at once with one line and a status of its own, before it makes anything.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/program/unusable_device_root.h"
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

TEST_F(UnusableDeviceRootTest, ARootLongerThanItsDatabasesAllowIsRefusedBeforeAnythingIsMade) {
  const TempDeviceRoot root(600);
  ASSERT_EQ(root.path().native().size(), 600u);
  const ProcessResult shell = Shell(root.path());
  EXPECT_EQ(shell.exitCode, Velora::Program::kUnusableDeviceRootStatus);
  EXPECT_EQ(shell.err, "velora: the device root's path is 600 bytes long, over the 450 that its databases allow\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{(root.path() / "fs").string(), (root.path() / "run").string()}));
}

}  // namespace
