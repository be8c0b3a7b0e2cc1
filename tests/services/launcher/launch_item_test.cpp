// Items make their icons from what they name and launch through the
// phone's shell; a page item asks the shell to switch pages.
#include "services/launcher/program_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/shell/shortcut.h"
#include "services/launcher/velora_item.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using namespace Zeq::Services::Launcher;

// Every test starts with a program, a picture beside it named after it, a standalone 4x2 picture
// and a shortcut to the program whose second field is "-n"; the journal lines below show that
// field passed as the program's arguments.
class LaunchItemTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    velora::testing::WriteHostFileBytes(u"\\Program Files\\Notes\\Notes.exe", "program");
    velora::testing::WritePicture(u"\\Program Files\\Notes\\Notes.exe.png", velora::testing::FourByTwo());
    velora::testing::WritePicture(u"\\Pictures\\own.png", velora::testing::FourByTwo());
    velora::testing::WriteHostFileBytes(u"\\Windows\\Start Menu\\Programs\\Notes.lnk", "");
    shell::WriteShortcut(u"\\Windows\\Start Menu\\Programs\\Notes.lnk",
                         {u"\\Program Files\\Notes\\Notes.exe", u"-n", u""});
  }
};

// With neither a path nor an icon path, LoadIcon fails, and GetIcon still answers null when asked
// a second time.
TEST_F(LaunchItemTest, NothingToShowGivesNoIconEachTime) {
  ProgramItem item;
  EXPECT_FALSE(item.LoadIcon());
  EXPECT_EQ(item.GetIcon(), nullptr);
  EXPECT_EQ(item.GetIcon(), nullptr);
  ProgramFolderItem shortcut;
  EXPECT_FALSE(shortcut.LoadIcon());
}

// The program has a picture beside it, yet a missing icon path still gives no icon, so the path is
// not used as a fallback. The picture's own 4-pixel width then shows an icon path is not scaled to
// 32.
TEST_F(LaunchItemTest, AnIconPathIsTheOnlySourceOnceSet) {
  ProgramItem item;
  item.SetPath(u"\\Program Files\\Notes\\Notes.exe");
  item.SetIconPath(u"\\Pictures\\missing.png");
  EXPECT_FALSE(item.LoadIcon());
  EXPECT_EQ(item.GetIcon(), nullptr);
  item.SetIconPath(u"\\Pictures\\own.png");
  ASSERT_NE(item.GetIcon(), nullptr);
  EXPECT_EQ(item.GetIcon()->GetWidth(), 4);
}

// Without an icon path, the icon comes from the path, through the program for CompositeItem and
// through the shortcut for ProgramFolderItem, and in both cases it is 32 pixels.
TEST_F(LaunchItemTest, WithoutIconPathTheShellsIconAtTheStandardSize) {
  CompositeItem item;
  item.SetPath(u"\\Program Files\\Notes\\Notes.exe");
  ASSERT_NE(item.GetIcon(), nullptr);
  EXPECT_EQ(item.GetIcon()->GetWidth(), 32);
  ProgramFolderItem shortcut(u"Notes", u"\\Windows\\Start Menu\\Programs\\Notes.lnk");
  ASSERT_NE(shortcut.GetIcon(), nullptr);
  EXPECT_EQ(shortcut.GetIcon()->GetHeight(), 32);
}

// The icon from own.png is kept when the new path yields nothing: LoadIcon still answers true and
// GetIcon returns the very same object.
TEST_F(LaunchItemTest, APathTheShellHasNoIconForKeepsTheIconAndCountsAsLoaded) {
  OperatorItem item;
  item.SetIconPath(u"\\Pictures\\own.png");
  ASSERT_NE(item.GetIcon(), nullptr);
  const std::shared_ptr<nuvex::Image> before = item.GetIcon();
  item.SetIconPath(u"");
  item.SetPath(u"\\Program Files\\none.exe");
  EXPECT_TRUE(item.LoadIcon());
  EXPECT_EQ(item.GetIcon(), before);
}

// A copy takes the name and index but builds its own icon object from the icon path. Assigning
// from an item whose icon was cleared still carries the icon path over.
TEST_F(LaunchItemTest, ACopyHasNoIconAndMakesItsOwn) {
  ProgramItem item;
  item.SetName(u"Notes");
  item.SetIndex(4);
  item.SetIconPath(u"\\Pictures\\own.png");
  ASSERT_NE(item.GetIcon(), nullptr);
  ProgramItem copy = item;
  EXPECT_EQ(copy.GetName(), u"Notes");
  EXPECT_EQ(copy.GetIndex(), 4);
  ASSERT_NE(copy.GetIcon(), nullptr);
  EXPECT_NE(copy.GetIcon(), item.GetIcon());
  item.ClearIcon();
  ProgramItem assigned;
  assigned.SetIconPath(u"\\Pictures\\own.png");
  ASSERT_NE(assigned.GetIcon(), nullptr);
  assigned = item;
  EXPECT_EQ(assigned.GetIconPath(), u"\\Pictures\\own.png");
}

// journal holds the exact lines the shell is expected to log, in order.
struct LaunchCase {
  const char* label;
  const char16_t* path;
  bool launched;
  std::vector<std::string> journal;
};

class ItemLaunchTest : public LaunchItemTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(ItemLaunchTest, AnswersWhatTheShellDid) {
  ProgramItem program;
  program.SetPath(GetParam().path);
  EXPECT_EQ(program.Launch(), GetParam().launched);
  EXPECT_EQ(ce::ReadJournalLines(), GetParam().journal);
}

// The shortcut case uses a lower-case name with ".LNK" and still opens the target with "-n". A
// missing file and a path that climbs above the root with ".." each log "open failed" and answer
// false. An empty path answers false and logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, ItemLaunchTest,
    ::testing::Values(
        LaunchCase{"Program", u"\\Program Files\\Notes\\Notes.exe", true, {"open \\Program Files\\Notes\\Notes.exe"}},
        LaunchCase{"Shortcut",
                   u"\\Windows\\Start Menu\\Programs\\notes.LNK",
                   true,
                   {"open \\Program Files\\Notes\\Notes.exe -n"}},
        LaunchCase{"Missing", u"\\Program Files\\Gone.exe", false, {"open failed \\Program Files\\Gone.exe"}},
        LaunchCase{"LeavingTheDevice", u"\\..\\..\\bin\\sh", false, {"open failed \\..\\..\\bin\\sh"}},
        LaunchCase{"Empty", u"", false, {}}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.label); });

// The phone item answers true from Launch but adds no journal line, so the only line is the
// shortcut's. It also has no icon to load.
TEST_F(LaunchItemTest, AShortcutItemOpensItsTargetAndAPhoneItemDoesNothing) {
  ProgramFolderItem shortcut(u"Notes", u"\\Windows\\Start Menu\\Programs\\Notes.lnk");
  EXPECT_TRUE(shortcut.Launch());
  PhoneItem phone;
  EXPECT_TRUE(phone.Launch());
  EXPECT_FALSE(phone.LoadIcon());
  EXPECT_EQ(ce::ReadJournalLines(), (std::vector<std::string>{"open \\Program Files\\Notes\\Notes.exe -n"}));
}

// Reads VeloraTestCommandline under HKCU Software\Zeq, filling in its type and its size in bytes.
// It answers "<no key>" when the key cannot be opened and "<no value>" when the query fails.
std::u16string StoredCommandLine(DWORD* type, DWORD* size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zeq", 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
  // The size goes in as the buffer's capacity, 600 bytes, and comes back as the stored length.
  char16_t buffer[300] = {};
  *size = sizeof buffer;
  const LONG result =
      RegQueryValueExW(key, u"VeloraTestCommandline", nullptr, type, reinterpret_cast<BYTE*>(buffer), size);
  RegCloseKey(key);
  // The length is taken from the byte size divided by 2, not from a terminator, so a stored
  // terminator would appear in the string and fail the comparison.
  return result == ERROR_SUCCESS ? std::u16string(buffer, *size / 2) : u"<no value>";
}

using PageLaunchTest = velora::testing::DeviceTest;

TEST_F(PageLaunchTest, HomeStoresTwentyEightUnitsWithoutTerminator) {
  VeloraItem home;
  home.SetPage(u"Home");
  ASSERT_TRUE(home.Launch());
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(StoredCommandLine(&type, &size), u"--switchtopage Velora://Home");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 56u);
}

struct PageCase {
  const char* label;
  std::u16string page;
  bool launched;
};

class PageNameTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<PageCase> {};

// A refused name must leave "<no key>", meaning not even the key is created.
TEST_P(PageNameTest, NamesThatWouldBreakTheCommandLineWriteNothing) {
  VeloraItem item;
  item.SetPage(GetParam().page.c_str());
  EXPECT_EQ(item.Launch(), GetParam().launched);
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(StoredCommandLine(&type, &size),
            GetParam().launched ? u"--switchtopage Velora://" + GetParam().page : u"<no key>");
}

INSTANTIATE_TEST_SUITE_P(Pages, PageNameTest,
                         ::testing::Values(PageCase{"Plain", u"launcher.page", true},
                                           PageCase{"LongestThatFits", std::u16string(235, u'p'), true},
                                           PageCase{"TooLong", std::u16string(236, u'p'), false},
                                           PageCase{"Blank", u"a --close", false}, PageCase{"Quote", u"a\"b", false},
                                           PageCase{"Tab", u"a\tb", false}, PageCase{"LineBreak", u"a\nb", false},
                                           PageCase{"Delete", u"a\x7F", false},
                                           PageCase{"LeadingDash", u"-home", false}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.label); });

}  // namespace
