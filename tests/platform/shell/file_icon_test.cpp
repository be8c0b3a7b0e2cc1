/*
 * Checks which picture stands for a file on the device through two entries. SHGetFileInfo with
 * SHGFI_ICON gives an icon handle that IconPicture maps back to a path. shell::FilePictureOf gives
 * the device path and the host path of the same picture. The fixture builds a small tree under the
 * file system root: a program with a .png named after it, a program with none, and shortcuts with
 * no picture, their own picture, or a picture that is missing, differently cased, a folder or
 * linked from outside. One table drives both tests, so the two entries must agree case by case.
 */
#include "platform/shell/file_icon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/paths.h"
#include "platform/shell/shortcut.h"
#include "tests/support/device_fixture.h"

namespace {

struct IconCase {
  const char* label;
  const char16_t* path;
  const char16_t* picture;  // null: no icon
};

class FileIconTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<IconCase> {
 protected:
  void SetUp() override {
    const auto fs = ce::FileSystemRoot();
    std::filesystem::create_directories(fs / "P" / "Notes");
    std::filesystem::create_directories(fs / "Menu");
    // Each file only has to exist, so each holds a single byte.
    for (const char* file : {"P/Notes/Notes.exe", "P/Notes/Notes.exe.png", "P/own.png", "P/Bare.exe"}) {
      std::ofstream(fs / file) << "x";
    }
    shell::WriteShortcut(u"\\Menu\\Notes.lnk", {u"\\P\\Notes\\Notes.exe", u"", u""});
    shell::WriteShortcut(u"\\Menu\\Own.lnk", {u"\\P\\Notes\\Notes.exe", u"", u"\\P\\own.png"});
    shell::WriteShortcut(u"\\Menu\\Gone.lnk", {u"\\P\\Notes\\Notes.exe", u"", u"\\P\\gone.png"});
    shell::WriteShortcut(u"\\Menu\\Bare.lnk", {u"\\P\\Bare.exe", u"", u""});
    // Plain text under a .lnk name: a file that cannot be read as a shortcut must give no picture.
    std::ofstream(fs / "Menu" / "Damaged.lnk") << "not a shortcut";
    shell::WriteShortcut(u"\\Menu\\Case.lnk", {u"\\P\\Notes\\Notes.exe", u"", u"\\p\\OWN.PNG"});
    shell::WriteShortcut(u"\\Menu\\FolderPicture.lnk", {u"\\P\\Notes\\Notes.exe", u"", u"\\P\\Notes"});
    // A picture beside the phone's file system, reached through a link.
    std::ofstream(device_.path() / "outside.png") << "x";
    // The link sits inside the file system but points to a file beside it in the device directory;
    // the table expects no picture through it.
    std::filesystem::create_symlink(device_.path() / "outside.png", fs / "P" / "out.png");
    shell::WriteShortcut(u"\\Menu\\Outside.lnk", {u"\\P\\Notes\\Notes.exe", u"", u"\\P\\out.png"});
  }
};

TEST_P(FileIconTest, PictureOfTheFile) {
  SHFILEINFO info;
  // Returns 0 when there is no icon.
  const uintptr_t result = SHGetFileInfo(GetParam().path, 0, &info, sizeof(info), SHGFI_ICON);
  if (GetParam().picture == nullptr) {
    EXPECT_EQ(result, 0u);
    return;
  }
  ASSERT_NE(result, 0u);
  EXPECT_EQ(ce::IconPicture(info.hIcon), std::u16string(GetParam().picture));
}

TEST_P(FileIconTest, PictureFoundForDrawingIsTheIconsAndWhereItLies) {
  const auto picture = shell::FilePictureOf(GetParam().path);
  if (GetParam().picture == nullptr) {
    EXPECT_FALSE(picture.has_value());
    return;
  }
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->cePath, GetParam().picture);
  // The host path must equal MapPath of the device path. Paths are compared as the table writes
  // them, so \p\OWN.PNG comes back in that case.
  EXPECT_EQ(picture->hostPath, ce::MapPath(GetParam().picture));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileIconTest,
    ::testing::Values(IconCase{"Program", u"\\P\\Notes\\Notes.exe", u"\\P\\Notes\\Notes.exe.png"},
                      IconCase{"ShortcutShowsItsTarget", u"\\Menu\\Notes.lnk", u"\\P\\Notes\\Notes.exe.png"},
                      IconCase{"ShortcutsOwnPicture", u"\\Menu\\Own.lnk", u"\\P\\own.png"},
                      IconCase{"ShortcutsPictureMissing", u"\\Menu\\Gone.lnk", nullptr},
                      IconCase{"TargetWithoutPicture", u"\\Menu\\Bare.lnk", nullptr},
                      IconCase{"DamagedShortcut", u"\\Menu\\Damaged.lnk", nullptr},
                      IconCase{"PictureNamedInOtherCase", u"\\Menu\\Case.lnk", u"\\p\\OWN.PNG"},
                      IconCase{"PictureIsAFolder", u"\\Menu\\FolderPicture.lnk", nullptr},
                      IconCase{"PictureOutsideTheDevice", u"\\Menu\\Outside.lnk", nullptr},
                      IconCase{"Missing", u"\\P\\none.exe", nullptr}, IconCase{"Folder", u"\\P\\Notes", nullptr}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.label); });

TEST_F(FileIconTest, OnlyTheIconFlagAsksForOne) {
  SHFILEINFO info;
  // Without SHGFI_ICON, the call returns 0 and sets hIcon to null even though info was never
  // initialised.
  EXPECT_EQ(SHGetFileInfo(u"\\P\\Notes\\Notes.exe", 0, &info, sizeof(info), 0), 0u);
  EXPECT_EQ(info.hIcon, nullptr);
}

}  // namespace
