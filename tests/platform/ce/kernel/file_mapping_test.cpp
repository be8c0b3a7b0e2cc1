// Named regions of the device root: shared between processes, private to the
// user, never read past the size asked.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "tests/support/device_fixture.h"
#include "tests/support/small_filesystem.h"

namespace {

using FileMappingTest = velora::testing::DeviceTest;
using velora::testing::ModeOf;

std::filesystem::path RegionFile(const char* name) { return ce::RunDirectory() / "mappings" / name; }

TEST_F(FileMappingTest, AChildsWriteIsSeenThroughAnotherView) {
  const HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, 624, u"DataMapping_Velora");
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  auto* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[623], 0);
  const pid_t child = fork();
  if (child == 0) {
    const HANDLE opened =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 624, u"DataMapping_Velora");
    const bool existed = GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS);
    auto* theirs = static_cast<uint8_t*>(MapViewOfFile(opened, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (theirs == nullptr || !existed) _exit(1);
    theirs[623] = 0x5A;
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(view[623], 0x5A);
  EXPECT_EQ(ModeOf(RegionFile("DataMapping_Velora")), "0600");
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
}

// A region another program made larger is still mapped at the size this one
// asked for; a smaller one grows to it.
TEST_F(FileMappingTest, TheViewHasTheSizeAsked) {
  const HANDLE large = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, u"Shared");
  ASSERT_NE(large, nullptr);
  const HANDLE small = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 20, u"Shared");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(MapViewOfFile(small, FILE_MAP_ALL_ACCESS, 0, 0, 8192), nullptr);
  void* view = MapViewOfFile(small, FILE_MAP_ALL_ACCESS, 0, 0, 20);
  EXPECT_NE(view, nullptr);
  UnmapViewOfFile(view);
  CloseHandle(small);
  CloseHandle(large);
}

struct RefusedMapping {
  const char* what;
  bool pageFile;
  DWORD size;
  const char16_t* name;
  DWORD error;
};

class RefusedMappingTest : public FileMappingTest, public ::testing::WithParamInterface<RefusedMapping> {};

TEST_P(RefusedMappingTest, AnswersNull) {
  const RefusedMapping& c = GetParam();
  const HANDLE file = c.pageFile ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(uintptr_t{3});
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, c.size, c.name), nullptr);
  EXPECT_EQ(GetLastError(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedMappingTest,
                         ::testing::Values(RefusedMapping{"a file", false, 16, u"Region", ERROR_INVALID_PARAMETER},
                                           RefusedMapping{"no name", true, 16, nullptr, ERROR_INVALID_PARAMETER},
                                           RefusedMapping{"empty name", true, 16, u"", ERROR_INVALID_PARAMETER},
                                           RefusedMapping{"no size", true, 0, u"Region", ERROR_INVALID_PARAMETER}),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// What stands where the region's file should be and is not a file of ours
// is never mapped.
TEST_F(FileMappingTest, SomethingElseInThePlaceOfTheFileIsRefused) {
  std::filesystem::create_directories(RegionFile("Folder"));
  std::filesystem::create_directories(ce::RunDirectory() / "elsewhere");
  std::filesystem::create_symlink(ce::RunDirectory() / "elsewhere" / "target", RegionFile("Link"));
  {
    const HANDLE probe = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, u"Open");
    ASSERT_NE(probe, nullptr);
    CloseHandle(probe);
  }
  chmod(RegionFile("Open").c_str(), 0644);
  for (const char16_t* name : {u"Folder", u"Link", u"Open"}) {
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name), nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(ce::RunDirectory() / "elsewhere" / "target"));
}

// A region the file system cannot hold says so, not that it was refused:
// past its largest file (EFBIG), or past its room where that is larger.
TEST_F(FileMappingTest, ARegionLargerThanTheFileSystemHoldsSaysWhy) {
  SetLastError(0);
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0x7FFFFFFF, 0, u"Huge"), nullptr);
  const DWORD error = GetLastError();
  EXPECT_TRUE(error == static_cast<DWORD>(ERROR_FILE_TOO_LARGE) || error == static_cast<DWORD>(ERROR_DISK_FULL))
      << error;
}

TEST_F(FileMappingTest, OpeningTakesAnExistingRegionAtTheSizeItHasNow) {
  SetLastError(0);
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"Absent"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const HANDLE small = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, u"Sized");
  ASSERT_NE(small, nullptr);
  const HANDLE opened = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"Sized");
  ASSERT_NE(opened, nullptr);
  // Not the size an opener might hope for: a view stops at the region's end.
  EXPECT_EQ(ce::MappingSize(opened), 100u);
  const HANDLE grown = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 300, u"Sized");
  const HANDLE reopened = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"Sized");
  EXPECT_EQ(ce::MappingSize(reopened), 300u);
  auto* view = static_cast<uint8_t*>(MapViewOfFile(opened, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[99] = 7;
  // A removed name opens no more; what was open keeps its bytes.
  ce::RemoveFileMapping(u"Sized");
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"Sized"), nullptr);
  EXPECT_EQ(view[99], 7);
  EXPECT_EQ(ce::MappingSize(nullptr), 0u);
  UnmapViewOfFile(view);
  for (const HANDLE handle : {small, opened, grown, reopened}) CloseHandle(handle);
}

}  // namespace

// A region is given its blocks when it is made, so that a full run/ fails
// the creation with ERROR_DISK_FULL instead of killing the program (SIGBUS)
// at its first write through a view; a region made before the disk filled
// stays whole and writable.
TEST_F(FileMappingTest, AFullRunFolderFailsTheCreationAndLeavesMadeRegionsWritable) {
  velora::testing::SmallFilesystem run(ce::RunDirectory(), 256 * 1024);
  if (!run.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  const HANDLE early = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64 * 1024, u"Early");
  ASSERT_NE(early, nullptr) << GetLastError();
  auto* earlyView = static_cast<uint8_t*>(MapViewOfFile(early, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(earlyView, nullptr);

  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024 * 1024, u"TooLarge"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  run.Fill();
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"Small"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  for (size_t i = 0; i < 64 * 1024; ++i) earlyView[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(earlyView[64 * 1024 - 1], 0xFF);

  run.Free();
  const HANDLE small = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"Small");
  ASSERT_NE(small, nullptr) << GetLastError();
  auto* smallView = static_cast<uint8_t*>(MapViewOfFile(small, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(smallView, nullptr);
  smallView[4095] = 1;
  UnmapViewOfFile(smallView);
  UnmapViewOfFile(earlyView);
  CloseHandle(small);
  CloseHandle(early);
}
