/*
 * Checks how shortcut text is parsed and written, and how shortcut files are read and written
 * under the device root. Parsed text has a count, a '#', a quoted or unquoted target, optional
 * arguments after a space and an optional picture after '?'. The parameter table gives each shape
 * with its expected fields or its refusal. The file tests write through WriteShortcut and read
 * back through ReadShortcut, covering case-blind lookup, paths that leave the device and a full
 * disk that must not cut the old file.
 */
#include "platform/shell/shortcut.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"
#include "tests/support/ext4_folder.h"
#include "tests/support/folder_filler.h"

namespace {

struct ParseCase {
  const char* label;
  const char16_t* text;
  bool parses;
  // Only compared when parses is true.
  shell::Shortcut expected;
};

class ShortcutParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ShortcutParseTest, TargetArgumentsAndPicture) {
  const auto shortcut = shell::ParseShortcut(GetParam().text);
  ASSERT_EQ(shortcut.has_value(), GetParam().parses);
  if (!shortcut) return;
  EXPECT_EQ(shortcut->target, GetParam().expected.target);
  EXPECT_EQ(shortcut->arguments, GetParam().expected.arguments);
  EXPECT_EQ(shortcut->picture, GetParam().expected.picture);
}

// The count before '#' is not checked against the text: 33, 20 and 2 all parse, though the quoted
// targets and arguments there are 32, 22 and 9 long. A trailing CR LF is dropped while the double
// space inside the arguments stays, and an unquoted target ends at its first space.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShortcutParseTest,
    ::testing::Values(
        ParseCase{"Quoted",
                  u"33#\"\\Program Files\\Notes\\Notes.exe\"",
                  true,
                  {u"\\Program Files\\Notes\\Notes.exe", u"", u""}},
        ParseCase{"WithArguments", u"20#\"\\Windows\\a.exe\" -x  y\r\n", true, {u"\\Windows\\a.exe", u"-x  y", u""}},
        ParseCase{"WithPicture", u"9#\"\\a.exe\" go?\\pics\\a.png", true, {u"\\a.exe", u"go", u"\\pics\\a.png"}},
        ParseCase{"Unquoted", u"14#\\Windows\\b.exe arg", true, {u"\\Windows\\b.exe", u"arg", u""}},
        ParseCase{"CountNotTrusted", u"2#\"\\a.exe\"", true, {u"\\a.exe", u"", u""}},
        ParseCase{"NoCount", u"#\"\\a.exe\"", false, {}}, ParseCase{"NoHash", u"12\"\\a.exe\"", false, {}},
        ParseCase{"OnlyACount", u"12", false, {}}, ParseCase{"EmptyTarget", u"2#\"\"", false, {}},
        ParseCase{"UnclosedQuote", u"9#\"\\a.exe", false, {}}, ParseCase{"Empty", u"", false, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

// The written count is the length of the quoted target, the space and the arguments: 30 + 1 + 6 =
// 37. The picture after '?' is not counted.
TEST(ShortcutTextTest, WrittenFormReadsBack) {
  const shell::Shortcut shortcut{u"\\Program Files\\Zeta\\Zeta.exe", u"--fast", u"\\Program Files\\Zeta\\z.png"};
  EXPECT_EQ(shell::ShortcutText(shortcut),
            u"37#\"\\Program Files\\Zeta\\Zeta.exe\" --fast?\\Program Files\\Zeta\\z.png");
  const auto parsed = shell::ParseShortcut(shell::ShortcutText(shortcut));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->target, shortcut.target);
  EXPECT_EQ(parsed->arguments, shortcut.arguments);
  EXPECT_EQ(parsed->picture, shortcut.picture);
}

using ShortcutFileTest = velora::testing::DeviceTest;

TEST_F(ShortcutFileTest, FilesAreFoundWithoutRegardToCase) {
  std::filesystem::create_directories(ce::FileSystemRoot() / "Menu");
  // Written under one spelling and read under another, the same file is found.
  ASSERT_TRUE(shell::WriteShortcut(u"\\Menu\\Notes.LNK", {u"\\n.exe", u"", u""}));
  const auto read = shell::ReadShortcut(u"\\menu\\notes.lnk");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->target, u"\\n.exe");
  EXPECT_FALSE(shell::ReadShortcut(u"\\Menu\\missing.lnk"));
  EXPECT_FALSE(shell::WriteShortcut(u"\\..\\..\\escape.lnk", {u"\\n.exe", u"", u""}));
}

// A longer shortcut the disk has no room for (ext4 of 1 KB blocks: the new
// text needs blocks the old one did not) leaves the old one whole, never a
// cut one, and says why.
TEST_F(ShortcutFileTest, AShortcutWithoutRoomLeavesTheOldOneAndSaysWhy) {
  const std::filesystem::path disk = device_.path() / "disk";
  const velora::testing::Ext4Folder ext4(disk, 2 * 1024 * 1024);
  if (!ext4.mounted()) GTEST_SKIP() << ext4.why();
  // Moves the device root into the small ext4 mount so the shortcut lands on that disk.
  ce::SetDeviceRoot(disk);
  std::filesystem::create_directories(ce::FileSystemRoot() / "Menu");
  ASSERT_TRUE(shell::WriteShortcut(u"\\Menu\\Notes.lnk", {u"\\n.exe", u"", u""}));
  // Leaves no free space, so the 3000-character arguments need blocks the disk cannot give.
  velora::testing::FillFolderLeaving(disk, 0);
  // Cleared so the check below sees only what this write set.
  errno = 0;
  EXPECT_FALSE(shell::WriteShortcut(u"\\Menu\\Notes.lnk", {u"\\n.exe", std::u16string(3000, u'a'), u""}));
  EXPECT_EQ(errno, ENOSPC);
  const auto read = shell::ReadShortcut(u"\\Menu\\Notes.lnk");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->target, u"\\n.exe");
  EXPECT_EQ(read->arguments, u"");
  // Puts the device root back on the fixture's folder.
  ce::SetDeviceRoot(device_.path());
}

}  // namespace
