// The reason a failed store call gives comes from the error it met: the
// disk's state only tells a refused write on a read-only root from another
// refusal, and a full disk's bytes from its inodes; a failure of no named
// cause gives none, whatever the disk shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/paths.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"
#include "tools/velora-device/command_errors.h"

namespace command_errors_test {
namespace {

namespace fs = std::filesystem;
using velora::testing::SmallFilesystem;

enum class Disk {
  kFolder,           // a folder of an ordinary disk with room
  kUncountedInodes,  // a tmpfs that counts no inodes: it shows none, and none free
  kNoFreeInodes,     // a tmpfs whose every inode is taken
  kReadOnly,         // a read-only bind mount
};

struct ReasonCase {
  const char* name;
  Disk disk;
  HRESULT failure;  // a Win32 error as HRESULT_FROM_WIN32, or another HRESULT
  const char* reason;
};

constexpr char kReadOnlyRoot[] = ": the device root is on a read-only file system (error 19)";
constexpr char kDiskFull[] = ": the disk is full (error 112)";

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

class StoreReasonTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<ReasonCase> {
 protected:
  void TearDown() override { ce::SetDeviceRoot(device_.path()); }
};

TEST_P(StoreReasonTest, TheReasonIsTheErrorsOwn) {
  const ReasonCase& c = GetParam();
  std::optional<SmallFilesystem> tmpfs;
  std::optional<velora::testing::ReadOnlyView> view;
  fs::path root = device_.path() / "phone";
  fs::create_directories(root / "fs");
  switch (c.disk) {
    case Disk::kFolder: break;
    case Disk::kUncountedInodes:
    case Disk::kNoFreeInodes:
      tmpfs.emplace(device_.path() / "disk",
                    1024 * 1024,
                    c.disk == Disk::kUncountedInodes ? SmallFilesystem::kUncountedInodes : 8);
      if (!tmpfs->mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
      root = device_.path() / "disk" / "phone";
      fs::create_directories(root / "fs");
      if (c.disk == Disk::kNoFreeInodes) {
        std::error_code full;
        for (int i = 0; fs::create_directory(root / std::to_string(i), full); ++i) {
        }
      }
      break;
    case Disk::kReadOnly:
      view.emplace(root);
      if (!view->mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
      root = view->path();
      break;
  }
  ce::SetDeviceRoot(root);
  EXPECT_EQ(velora::device::StoreResultReason(c.failure), c.reason);
}

constexpr HRESULT Win32(LONG error) { return HRESULT_FROM_WIN32(error); }

INSTANTIATE_TEST_SUITE_P(
    Failures, StoreReasonTest,
    ::testing::Values(
        ReasonCase{"NoCauseWithoutAnInodeCount", Disk::kUncountedInodes, Win32(ERROR_GEN_FAILURE), ""},
        ReasonCase{"UnspecifiedWithoutAnInodeCount", Disk::kUncountedInodes, E_FAIL, ""},
        ReasonCase{"NoCauseOnAReadOnlyRoot", Disk::kReadOnly, Win32(ERROR_GEN_FAILURE), ""},
        ReasonCase{"CannotWriteOnAReadOnlyRoot", Disk::kReadOnly, Win32(ERROR_CANTWRITE), ""},
        ReasonCase{"UnspecifiedOnAReadOnlyRoot", Disk::kReadOnly, E_FAIL, ""},
        ReasonCase{
            "DamagedOnAReadOnlyRoot", Disk::kReadOnly, Win32(ERROR_BADDB), ": the database is damaged (error 1009)"},
        ReasonCase{"DeniedOnAReadOnlyRoot", Disk::kReadOnly, Win32(ERROR_ACCESS_DENIED), kReadOnlyRoot},
        ReasonCase{"DeniedOnAWritableRoot", Disk::kFolder, Win32(ERROR_ACCESS_DENIED), ": access denied (error 5)"},
        ReasonCase{"WriteProtected", Disk::kFolder, Win32(ERROR_WRITE_PROTECT), kReadOnlyRoot},
        ReasonCase{"FullWithoutAnInodeCount", Disk::kUncountedInodes, Win32(ERROR_DISK_FULL), kDiskFull},
        ReasonCase{"FullOfInodes",
                   Disk::kNoFreeInodes,
                   Win32(ERROR_DISK_FULL),
                   ": no file can be added, the disk has no free inodes (error 112)"},
        ReasonCase{"OutOfMemory", Disk::kFolder, Win32(ERROR_NOT_ENOUGH_MEMORY), ": out of memory (error 8)"}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace command_errors_test
