// The shell on a device root whose disk is full or nearly so, as a phone's
// storage fills up between two starts: the start ends before its window with
// one line that names the full disk and a status of its own, never in a
// store's failure with a crash's status nor with the 0 of a start that did
// its job; and nothing stored is lost.
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "application/program/unusable_device_root.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/folder_filler.h"
#include "tests/support/small_filesystem.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
using velora::testing::SmallFilesystem;

// Room for the device, its stores' logs and the shell's run files.
constexpr size_t kDeviceBytes = 16 * 1024 * 1024;
constexpr char kFullDiskLine[] = " is full (error 112): the shell cannot open its stores; the shell ends\n";

class FullDeviceRootTest : public velora::testing::ProgramTest {
 protected:
  std::filesystem::path Root() const { return device_.path() / "small"; }
  std::filesystem::path Phone() const { return Root() / "phone"; }

  ProcessResult Device(std::vector<std::string> words) const {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", Phone().string()});
    return RunProgram(words);
  }

  std::vector<std::string> Shell() const { return {ProgramPath("velora"), "--device", Phone().string()}; }

  // A device whose shell has started and ended once, as a phone's has.
  void MakeUsedDevice() {
    const ProcessResult init = Device({"init"});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    ChildProcess first(Shell());
    ASSERT_TRUE(first.WaitForErrorOutput(velora::testing::kStarted)) << first.ErrorOutput();
    ASSERT_EQ(Device({"send", "close"}).exitCode, 0);
    ASSERT_EQ(first.Wait().exitCode, 0) << first.ErrorOutput();
  }

  // A program that had the registry open was killed: its side files stay.
  void LeaveRegistrySideFiles() {
    ChildProcess watch({ProgramPath("velora-device"), "--device", Phone().string(), "reg", "watch", "HKCU",
                        "Software\\Zeq"});
    const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
    while (!std::filesystem::exists(Phone() / "registry.db-wal") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    watch.Kill(SIGKILL);
    watch.Wait();
    ASSERT_TRUE(std::filesystem::exists(Phone() / "registry.db-shm"));
  }

  void ExpectStartEndsNamingTheFullDisk(const std::string& label) {
    ChildProcess shell(Shell());
    const ProcessResult ended = shell.Wait();
    EXPECT_EQ(ended.exitCode, Velora::Program::kFullDiskStatus) << label << ": " << ended.err;
    EXPECT_NE(ended.err.find(kFullDiskLine), std::string::npos) << label << ": " << ended.err;
    EXPECT_EQ(ended.err.find("runs without it"), std::string::npos) << label << ": " << ended.err;
    EXPECT_EQ(ended.err.find("PoomDatabase"), std::string::npos) << label << ": " << ended.err;
  }

  void ExpectNothingLost(const std::string& label) {
    const ProcessResult landscape = Device({"reg", "get", "HKCU", "Software\\Zeq\\Velora", "EnableLandscape"});
    EXPECT_EQ(landscape.out, "false\n") << label << ": " << landscape.err;
  }
};

TEST_F(FullDeviceRootTest, AShellStartedOnAFullDiskEndsNamingItAndNothingStoredIsLost) {
  SmallFilesystem disk(Root(), kDeviceBytes);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  MakeUsedDevice();
  disk.Fill();
  ExpectStartEndsNamingTheFullDisk("full");
  disk.Free();
  ExpectNothingLost("full");
}

// At each level of room a phone's storage passes through as it fills: too
// little for the registry's side files, or for those of the contacts store
// after the registry's, or with the registry's side files left by a program
// that was killed.
TEST_F(FullDeviceRootTest, AShellStartedOnANearlyFullDiskEndsNamingItAtEveryLevel) {
  struct Case {
    const char* label;
    size_t bytesLeft;
    bool registrySideFilesLeft;
  };
  const Case cases[] = {
      {"64 KB free", 64 * 1024, false},
      {"48 KB free", 48 * 1024, false},
      {"32 KB free", 32 * 1024, false},
      {"16 KB free", 16 * 1024, false},
      {"full, the registry's side files left", 0, true},
  };
  for (const Case& c : cases) {
    SmallFilesystem disk(Root(), kDeviceBytes);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
    MakeUsedDevice();
    if (c.registrySideFilesLeft) LeaveRegistrySideFiles();
    velora::testing::FillFolderLeaving(Root(), c.bytesLeft);
    ExpectStartEndsNamingTheFullDisk(c.label);
    disk.Free();
    ExpectNothingLost(c.label);
  }
}

}  // namespace
