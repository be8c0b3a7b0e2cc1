// File operations on device paths: finding, deleting read-only files,
// removing folders, moving by rename, and sizes.
#include "services/media/io/file_operation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/ce/files/paths.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {
namespace {

using Velora::IO::FileOperation;

class FileOperationTest : public DeviceTest {
 protected:
  // Builds what the tests need: two plain files, a file readable only by its owner, and an empty
  // folder. It also adds a folder in device_.path() itself, which the paths beginning "\\..\\"
  // below name, and a FIFO that is neither file nor folder. mkfifo is asserted because the pipe
  // cases depend on it.
  void SetUp() override {
    WriteHostFileBytes(u"\\Data\\a.txt", "alpha");
    WriteHostFileBytes(u"\\Data\\b.txt", "beta");
    WriteHostFileBytes(u"\\Data\\locked.txt", "locked");
    std::filesystem::permissions(*ce::MapPath(u"\\Data\\locked.txt"), std::filesystem::perms::owner_read);
    std::filesystem::create_directories(*ce::MapPath(u"\\Empty"));
    std::filesystem::create_directories(device_.path() / "outside-fs");
    ASSERT_EQ(mkfifo(ce::MapPath(u"\\Data\\pipe")->c_str(), 0600), 0);
  }

  // Checks the host copy through ce::MapPath. The mapping is dereferenced without a check, so only
  // paths that map may be passed.
  bool Exists(const char16_t* path) { return std::filesystem::exists(*ce::MapPath(path)); }

  FileOperation files_;
};

TEST_F(FileOperationTest, FindFileIsFalseOnlyForAMissingFileInAnExistingFolder) {
  const struct {
    const char16_t* path;
    bool found;
  } cases[] = {
      {u"\\Data\\a.txt", true},
      {u"\\data\\A.TXT", true},
      {u"\\Data\\missing.txt", false},
      {u"\\Missing\\a.txt", true},
      {u"\\Data", true},
      {u"\\Data\\pipe", true},
      {u"\\..\\outside-fs", true},
  };
  // Lookup ignores case ("\\data\\A.TXT"). Folders, the pipe, a file under a missing folder and
  // the \.. path all count as found.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(files_.FindFile(cases[i].path), cases[i].found) << i;
}

// DelFile removes the owner-read-only file, but refuses a missing file, a folder and a path
// through \.. . DelDir refuses a folder that still holds files and one reached through \.., and
// removes the empty folder.
TEST_F(FileOperationTest, DeletingFilesAndFolders) {
  EXPECT_TRUE(files_.DelFile(u"\\Data\\locked.txt"));
  EXPECT_FALSE(Exists(u"\\Data\\locked.txt"));
  EXPECT_FALSE(files_.DelFile(u"\\Data\\missing.txt"));
  EXPECT_FALSE(files_.DelFile(u"\\Data"));
  EXPECT_FALSE(files_.DelFile(u"\\..\\registry.db"));
  EXPECT_FALSE(files_.DelDir(u"\\Data"));
  EXPECT_TRUE(Exists(u"\\Data\\a.txt"));
  EXPECT_FALSE(files_.DelDir(u"\\..\\outside-fs"));
  EXPECT_TRUE(std::filesystem::exists(device_.path() / "outside-fs"));
  EXPECT_TRUE(files_.DelDir(u"\\Empty"));
  EXPECT_FALSE(Exists(u"\\Empty"));
}

TEST_F(FileOperationTest, MoveRenamesOntoTheDestination) {
  const struct {
    const char16_t* source;
    const char16_t* destination;
    bool moved;
    std::string destinationAfter;
  } cases[] = {
      {u"\\Data\\missing.txt", u"\\Data\\b.txt", false, "beta"},
      {u"\\Data\\a.txt", u"\\Data\\locked.txt", true, "alpha"},
      {u"\\..\\outside-fs", u"\\Data\\b.txt", false, "beta"},
      {u"\\Data\\b.txt", u"\\..\\stolen.txt", false, ""},
      {u"\\Data\\b.txt", u"\\Data\\c.txt", true, "beta"},
  };
  // Cases run in order on shared files. The second replaces the read-only locked.txt with a.txt's
  // "alpha", and the last moves b.txt, which the earlier failed moves left in place. An empty
  // destinationAfter skips the content check.
  for (const auto& c : cases) {
    EXPECT_EQ(files_.Move(c.source, c.destination), c.moved);
    if (c.moved) {
      EXPECT_FALSE(Exists(c.source));
    }
    if (!c.destinationAfter.empty()) {
      EXPECT_EQ(HostFileBytes(c.destination), c.destinationAfter);
    }
  }
  // The refused move to \..\stolen.txt must not have created that file in device_.path().
  EXPECT_FALSE(std::filesystem::exists(device_.path() / "stolen.txt"));
}

TEST_F(FileOperationTest, FileSizeOfFilesAndOfWhatIsNoFile) {
  WriteHostFileBytes(u"\\Data\\32767", std::string(32767, 'x'));
  WriteHostFileBytes(u"\\Data\\40000", std::string(40000, 'x'));
  const struct {
    const char16_t* path;
    int32_t size;
    std::string console;
  } cases[] = {
      {u"\\Data\\32767", 32767, "File Size: 32767\r\n"},
      {u"\\Data\\40000", 40000, "File Size: 40000\r\n"},
      {u"\\Data\\a.txt", 5, "File Size: 5\r\n"},
      {u"\\Data\\missing.txt", -1, "file handle is invalid NULL \r\n"},
      {u"\\Data", -1, "file handle is invalid NULL \r\n"},
      {u"\\..\\registry.db", -1, "file handle is invalid NULL \r\n"},
      // A pipe opens, but has no size to take.
      {u"\\Data\\pipe", -1, "Error when getting file size: 50\r\nFile Size: -1\r\n"},
  };
  // stdout is captured around each single call so the console text belongs to that call alone.
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    // Failures answer -1. For a path that does not open, only the handle message is printed and no
    // size line follows.
    EXPECT_EQ(files_.FileSize(c.path), c.size);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
  }
}

}  // namespace
}  // namespace velora::testing
