// A program started from a folder that has since been removed, with a
// relative device root: the root cannot be made absolute, an error that
// nothing in the start expects. The shell and the device tool each end with
// one line that names the reason and their status for an error nothing
// caught, never with an abort.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/crash/crash_filter.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

struct GoneFolderCase {
  const char* program;
  std::vector<std::string> words;
  int status;

  friend void PrintTo(const GoneFolderCase& c, std::ostream* out) { *out << c.program; }
};

class GoneWorkingFolderTest : public velora::testing::DeviceTest,
                              public ::testing::WithParamInterface<GoneFolderCase> {};

TEST_P(GoneWorkingFolderTest, ARelativeRootEndsTheProgramWithOneLineThatNamesTheReason) {
  const std::filesystem::path gone = device_.path() / "gone";
  std::filesystem::create_directories(gone);
  std::vector<std::string> command = {"/bin/sh",
                                      "-c",
                                      "cd \"$1\" && rmdir \"$1\" && shift && exec \"$@\"",
                                      "sh",
                                      gone.string(),
                                      ProgramPath(GetParam().program),
                                      "--device",
                                      "phone"};
  command.insert(command.end(), GetParam().words.begin(), GetParam().words.end());
  const ProcessResult ended = RunProgram(command);
  EXPECT_EQ(ended.exitCode, GetParam().status) << ended.err;
  EXPECT_TRUE(ended.err.starts_with(std::string(GetParam().program) + ": ")) << ended.err;
  EXPECT_NE(ended.err.find("No such file or directory"), std::string::npos) << ended.err;
  EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, GoneWorkingFolderTest,
    ::testing::Values(GoneFolderCase{"velora-device", {"reg", "get", "HKCU", "Software\\Zeq\\Velora", "HashPaths"}, 1},
                      GoneFolderCase{"velora", {}, static_cast<int>(Velora::kCppExceptionCode & 0xFF)},
                      GoneFolderCase{"velora-ticker-program", {"hidden"}, 1}),
    [](const auto& info) {
      std::string name = info.param.program;
      name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
      return name;
    });

}  // namespace
