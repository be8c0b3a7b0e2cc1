// The Start Menu's folders are answered only once the installer has made them.
#include "platform/ce/files/special_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"

namespace {

// One folder number and the path SHGetSpecialFolderPath should give for it.
struct FolderCase {
  const char* label;
  int folder;
  const char16_t* expected;  // null: the call fails and leaves the path alone
};

class SpecialFolderTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<FolderCase> {};

// Only Windows/Start Menu is made, so Programs below it is missing.
TEST_P(SpecialFolderTest, KnownFoldersThatExistAreGiven) {
  std::filesystem::create_directories(ce::FileSystemRoot() / "Windows" / "Start Menu");
  std::u16string path = u"unchanged";
  // The BOOL result is turned into bool so it can be compared with whether a path is expected.
  EXPECT_EQ(SHGetSpecialFolderPath(nullptr, path, GetParam().folder, FALSE) != FALSE, GetParam().expected != nullptr);
  // A refused call must leave the caller's string untouched.
  EXPECT_EQ(path, GetParam().expected != nullptr ? GetParam().expected : u"unchanged");
}

INSTANTIATE_TEST_SUITE_P(Folders, SpecialFolderTest,
                         ::testing::Values(FolderCase{"StartMenu", CSIDL_STARTMENU, u"\\Windows\\Start Menu"},
                                           FolderCase{"ProgramsNotMadeYet", CSIDL_PROGRAMS, nullptr},
                                           FolderCase{"Unknown", 5, nullptr}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                           return std::string(info.param.label);
                         });

// Without the fixture, a fresh TempDeviceRoot has no Start Menu, and passing TRUE does not make
// one. Once the folders exist in lower case, the answer still spells "\\Windows\\Start
// Menu\\Programs" as shown, not as stored on disk.
TEST(SpecialFolderWithoutDevice, ProgramsOnceTheInstallerMadeIt) {
  velora::testing::TempDeviceRoot device;
  std::u16string path;
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTMENU, TRUE));
  std::filesystem::create_directories(ce::FileSystemRoot() / "windows" / "start menu" / "Programs");
  EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PROGRAMS, FALSE));
  EXPECT_EQ(path, u"\\Windows\\Start Menu\\Programs");
}

}  // namespace
