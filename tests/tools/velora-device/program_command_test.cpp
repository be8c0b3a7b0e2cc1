// velora-device as the phone's installer: the files a program brings, the
// launcher's view of the Start Menu, removal, and the words refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ce/files/file_attributes.h"
#include "platform/imaging/decoder.h"
#include "platform/shell/shortcut.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"
#include "tests/tools/velora-device/device_command_fixture.h"
#include "tools/velora-device/commands.h"

namespace {

using ProgramCommandTest = velora::testing::DeviceTest;

using Result = velora::testing::InProcessResult;

// Runs in process and returns both the exit status and what was printed.
Result Device(const std::vector<std::string>& words) { return velora::testing::RunInProcess(words); }

// GetFileAttributesW also answers for folders, so this checks that a folder exists, such as
// "\Program Files\Zeta" below.
bool Exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

TEST_F(ProgramCommandTest, InstallWritesTheProgramItsIconAndItsShortcut) {
  // "-new doc" is a single word, and the shortcut must keep it whole, space included, as its
  // arguments.
  ASSERT_EQ(Device({"program", "install", "Notes", "--args", "-new doc"}).exit, 0);
  EXPECT_TRUE(Exists(u"\\Program Files\\Notes\\Notes.exe"));
  const auto shortcut = shell::ReadShortcut(u"\\Windows\\Start Menu\\Programs\\Notes.lnk");
  ASSERT_TRUE(shortcut);
  EXPECT_EQ(shortcut->target, u"\\Program Files\\Notes\\Notes.exe");
  EXPECT_EQ(shortcut->arguments, u"-new doc");
  imaging::Bitmap icon;
  ASSERT_EQ(imaging::DecodeImageFile(u"\\Program Files\\Notes\\Notes.exe.png", icon), S_OK);
  EXPECT_EQ(icon.GetSize(), (imaging::Size{32, 32}));
  // The default icon is 32 by 32, with transparent corners (alpha 0) and an opaque centre (alpha
  // 255).
  EXPECT_EQ(velora::testing::PixelAt(icon, 0, 0).a, 0);
  EXPECT_EQ(velora::testing::PixelAt(icon, 31, 31).a, 0);
  EXPECT_EQ(velora::testing::PixelAt(icon, 16, 16).a, 255);
}

TEST_F(ProgramCommandTest, IconOptions) {
  // "--icon WxH" sets the icon's size; "--icon none" writes no icon but still writes the program.
  ASSERT_EQ(Device({"program", "install", "Wide", "--icon", "48x16"}).exit, 0);
  ASSERT_EQ(Device({"program", "install", "Bare", "--icon", "none"}).exit, 0);
  imaging::Bitmap icon;
  ASSERT_EQ(imaging::DecodeImageFile(u"\\Program Files\\Wide\\Wide.exe.png", icon), S_OK);
  EXPECT_EQ(icon.GetSize(), (imaging::Size{48, 16}));
  EXPECT_FALSE(Exists(u"\\Program Files\\Bare\\Bare.exe.png"));
  EXPECT_TRUE(Exists(u"\\Program Files\\Bare\\Bare.exe"));
}

// Capitals come before small letters; the phone's file names ignore case,
// so "B" and "b" could not both be installed.
TEST_F(ProgramCommandTest, ListShowsWhatTheLauncherListsInItsOrder) {
  // a, installed with --hidden, and Probe, in the "Zeq Debug Tools" folder, are absent from the
  // list; each row that is listed reads name, tab, shortcut path.
  ASSERT_EQ(Device({"program", "install", "b"}).exit, 0);
  ASSERT_EQ(Device({"program", "install", "Zeta", "--folder", "Tools"}).exit, 0);
  ASSERT_EQ(Device({"program", "install", "a", "--hidden"}).exit, 0);
  ASSERT_EQ(Device({"program", "install", "Probe", "--folder", "Zeq Debug Tools"}).exit, 0);
  ASSERT_EQ(Device({"program", "install", "Alpha"}).exit, 0);
  EXPECT_EQ(Device({"program", "list"}).out,
            "Alpha\t\\Windows\\Start Menu\\Programs\\Alpha.lnk\n"
            "Zeta\t\\Windows\\Start Menu\\Programs\\Tools\\Zeta.lnk\n"
            "b\t\\Windows\\Start Menu\\Programs\\b.lnk\n");
}

TEST_F(ProgramCommandTest, RemoveDeletesTheThreeAndFailsWhenNothingWasThere) {
  // A hidden install in Tools gets its shortcut as ".Zeta.lnk", checked at the next lines.
  ASSERT_EQ(Device({"program", "install", "Zeta", "--folder", "Tools", "--hidden"}).exit, 0);
  // Without --folder, remove finds the program and its icon but not the shortcut in Tools, which
  // stays.
  EXPECT_EQ(Device({"program", "remove", "Zeta"}).exit, 0);  // the program and its icon
  EXPECT_TRUE(Exists(u"\\Windows\\Start Menu\\Programs\\Tools\\.Zeta.lnk"));
  // Naming the folder removes that shortcut, and with it the program's now empty folder.
  EXPECT_EQ(Device({"program", "remove", "Zeta", "--folder", "Tools"}).exit, 0);
  for (const char16_t* path : {u"\\Program Files\\Zeta\\Zeta.exe",
                               u"\\Program Files\\Zeta\\Zeta.exe.png",
                               u"\\Program Files\\Zeta",
                               u"\\Windows\\Start Menu\\Programs\\Tools\\.Zeta.lnk"}) {
    EXPECT_FALSE(Exists(path));
  }
  // With nothing left to remove the status is 1, apart from the usage errors' 2.
  EXPECT_EQ(Device({"program", "remove", "Zeta", "--folder", "Tools"}).exit, 1);
  EXPECT_EQ(Device({"program", "list"}).out, "");
}

TEST_F(ProgramCommandTest, RefusedWords) {
  // Refused: empty names, names with path separators or a leading dot, folders that climb or nest,
  // icon sizes with a zero, one side, trailing text or 4000 wide, options missing a value, unknown
  // options, --hidden on remove, extra words for list, and an unknown verb.
  const std::vector<std::vector<std::string>> refused = {
      {"program"},
      {"program", "install"},
      {"program", "install", ""},
      {"program", "install", "..\\..\\x"},
      {"program", "install", "a/b"},
      {"program", "install", ".dot"},
      {"program", "install", "A", "--folder", ".."},
      {"program", "install", "A", "--folder", "x\\y"},
      {"program", "install", "A", "--icon", "0x32"},
      {"program", "install", "A", "--icon", "32"},
      {"program", "install", "A", "--icon", "32x32x"},
      {"program", "install", "A", "--icon", "4000x32"},
      {"program", "install", "A", "--args"},
      {"program", "install", "A", "--colour", "red"},
      {"program", "remove", "A", "--hidden"},
      {"program", "list", "extra"},
      {"program", "erase", "A"},
  };
  for (const auto& words : refused) {
    EXPECT_EQ(Device(words).exit, 2) << ::testing::PrintToString(words);
  }
  // No refused install created "\Program Files", so the words are checked before anything is
  // written.
  EXPECT_FALSE(Exists(u"\\Program Files"));
}

}  // namespace
