// A call log whose table can no longer be read, on each kind of disk the
// device root may lie on: every call command says that the database is
// damaged, whatever the disk's own state (a file system that counts no
// inodes shows none free; a read-only one refuses every write), and nothing
// of the file changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/damaged_table.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace damaged_call_log_test {
namespace {

namespace fs = std::filesystem;
using velora::testing::ProcessResult;
using velora::testing::RunProgram;

ProcessResult OnRoot(const fs::path& root, const std::vector<std::string>& words) {
  return RunProgram(velora::testing::DeviceToolCommand(root, words));
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class Disk {
  kFolder,           // a folder of the test's disk
  kUncountedInodes,  // a tmpfs without an inode count (nr_inodes=0)
  kReadOnlyView,     // a read-only bind mount of the device
};

struct DamagedCase {
  const char* name;
  Disk disk;
  std::vector<std::string> words;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedCallLogTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedCallLogTest, EachCallCommandSaysTheDatabaseIsDamagedAndNothingElse) {
  const DamagedCase& c = GetParam();
  std::optional<velora::testing::SmallFilesystem> tmpfs;
  fs::path phone = device_.path() / "phone";
  if (c.disk == Disk::kUncountedInodes) {
    tmpfs.emplace(device_.path() / "disk", 64 * 1024 * 1024, velora::testing::SmallFilesystem::kUncountedInodes);
    if (!tmpfs->mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    phone = device_.path() / "disk" / "phone";
  }
  for (const std::vector<std::string>& words : {std::vector<std::string>{"init"},
                                                {"call", "add", "--direction", "missed", "--number", "+4930111"},
                                                {"call", "add", "--direction", "incoming", "--number", "+4930222"}}) {
    const ProcessResult made = OnRoot(phone, words);
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  ASSERT_TRUE(velora::testing::DamageTable(phone / "pim.db", "call_log"));
  const std::string damaged = Bytes(phone / "pim.db");

  std::optional<velora::testing::ReadOnlyView> view;
  fs::path root = phone;
  if (c.disk == Disk::kReadOnlyView) {
    view.emplace(phone);
    if (!view->mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    root = view->path();
  }
  const ProcessResult result = OnRoot(root, c.words);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find(": the database is damaged (error 1009)\n"), std::string::npos) << result.err;
  for (const char* wrong : {"full", "inodes", "read-only", "(error 31)"}) {
    EXPECT_EQ(result.err.find(wrong), std::string::npos) << result.err;
  }
  EXPECT_EQ(Bytes(phone / "pim.db"), damaged) << "nothing of the damaged file was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DamagedCallLogTest,
    ::testing::Values(DamagedCase{"ListOnAFolder", Disk::kFolder, {"call", "list"}},
                      DamagedCase{"DeleteOnAFolder", Disk::kFolder, {"call", "delete", "0"}},
                      DamagedCase{"ClearOnAFolder", Disk::kFolder, {"call", "clear"}},
                      DamagedCase{"ListWithoutAnInodeCount", Disk::kUncountedInodes, {"call", "list"}},
                      DamagedCase{"DeleteWithoutAnInodeCount", Disk::kUncountedInodes, {"call", "delete", "0"}},
                      DamagedCase{"ClearWithoutAnInodeCount", Disk::kUncountedInodes, {"call", "clear"}},
                      DamagedCase{"ListThroughAReadOnlyView", Disk::kReadOnlyView, {"call", "list"}},
                      DamagedCase{"DeleteThroughAReadOnlyView", Disk::kReadOnlyView, {"call", "delete", "0"}},
                      DamagedCase{"ClearThroughAReadOnlyView", Disk::kReadOnlyView, {"call", "clear"}}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace damaged_call_log_test
