/*
 * Checks GetFileAttributesW against a small tree made under ce::FileSystemRoot() before each case.
 * Paths use backslashes and start at the device's root, and names match without regard to case. A
 * name that starts with a dot reads as hidden, whether it is a file or a folder. A path that is
 * missing, null, or climbs out of the device with ".." gives INVALID_FILE_ATTRIBUTES, with a last
 * error that tells which of these it was.
 */
#include "platform/ce/files/file_attributes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "tests/support/device_fixture.h"

namespace {

// One path and its expected answer; error is checked only when attributes is
// INVALID_FILE_ATTRIBUTES, and it is 0 in every other case.
struct AttributeCase {
  const char* label;
  const char16_t* path;
  DWORD attributes;
  DWORD error;  // when the answer is INVALID_FILE_ATTRIBUTES
};

class FileAttributesTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(FileAttributesTest, FilesFoldersAndWhatIsNotThere) {
  std::filesystem::create_directories(ce::FileSystemRoot() / "Docs");
  std::ofstream(ce::FileSystemRoot() / "Docs" / "a.txt") << "a";
  std::ofstream(ce::FileSystemRoot() / "Docs" / ".secret.lnk") << "a";
  std::filesystem::create_directories(ce::FileSystemRoot() / "Docs" / ".cache");
  // Cleared first, so the error checked below must have been set by this very call.
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(GetParam().path), GetParam().attributes);
  if (GetParam().attributes == INVALID_FILE_ATTRIBUTES) {
    EXPECT_EQ(GetLastError(), GetParam().error);
  }
}

// The root "\\" is a folder. "\\Docs\\.Cache" finds ".cache" and is both a folder and hidden. A
// missing name in an existing folder gives ERROR_FILE_NOT_FOUND, but leaving the device gives
// ERROR_PATH_NOT_FOUND, as a null path does.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileAttributesTest,
    ::testing::Values(
        AttributeCase{"AFile", u"\\Docs\\a.txt", FILE_ATTRIBUTE_NORMAL, 0},
        AttributeCase{"CaseIgnored", u"\\docs\\A.TXT", FILE_ATTRIBUTE_NORMAL, 0},
        AttributeCase{"AFolder", u"\\Docs", FILE_ATTRIBUTE_DIRECTORY, 0},
        AttributeCase{"HiddenFile", u"\\Docs\\.secret.lnk", FILE_ATTRIBUTE_HIDDEN, 0},
        AttributeCase{"HiddenFolder", u"\\Docs\\.Cache", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, 0},
        AttributeCase{"TheRoot", u"\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        AttributeCase{"Missing", u"\\Docs\\b.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        AttributeCase{"LeavingTheDevice", u"\\..\\..\\etc", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        AttributeCase{"NoPath", nullptr, INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND}),
    [](const ::testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.label); });

}  // namespace
