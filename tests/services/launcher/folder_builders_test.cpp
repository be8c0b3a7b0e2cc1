// The Start Menu's shortcuts as a list: what is left out, how names are
// formed and the order they come in.
#include "services/launcher/folder_builders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"

namespace {

using namespace Zeq::Services::Launcher;

// One item of the list reduced to its name, path and index, so that a whole read is checked with a
// single EXPECT_EQ and a mismatch shows every field.
struct Listed {
  std::u16string name;
  std::u16string path;
  int32_t index;
  bool operator==(const Listed&) const = default;
};

// Lets gtest print a Listed on failure; each char16_t is narrowed to one char, which reads
// correctly for the ASCII names these tests use.
void PrintTo(const Listed& listed, std::ostream* out) {
  *out << std::string(listed.name.begin(), listed.name.end()) << " "
       << std::string(listed.path.begin(), listed.path.end()) << " @" << listed.index;
}

class FolderBuilderTest : public velora::testing::DeviceTest {
 protected:
  // Made on the host, so that names differing only in case stay apart.
  static void Touch(const std::string& relative) {
    // The relative path uses forward slashes on the host, while the builder reports device paths
    // under "\Windows\Start Menu" with backslashes, as the expected lists show.
    const auto path = ce::FileSystemRoot() / "Windows" / "Start Menu" / relative;
    std::filesystem::create_directories(path.parent_path());
    // Every file gets the same body, so the tests tell items apart only by name, path and order.
    std::ofstream(path) << "1#\"\\x.exe\"";
  }

  static std::vector<Listed> Read() {
    // The list starts with one stale item that none of the expected lists holds, so Read must
    // replace the list's contents rather than append to them.
    std::vector<std::shared_ptr<ProgramFolderItem>> items{std::make_shared<ProgramFolderItem>(u"stale", u"\\s.lnk")};
    // Read succeeds even when no Start Menu exists (see the last test).
    EXPECT_TRUE(ProgramFolderBuilder().Read(items));
    std::vector<Listed> listed;
    for (const auto& item : items) {
      listed.push_back(
          {std::u16string(item->GetName().view()), std::u16string(item->GetPath().view()), item->GetIndex()});
    }
    return listed;
  }
};

// Items from all folders are sorted together by name, with upper case before lower case: "B" then
// "a" then "b", although "a.lnk" sits a folder higher than both.
TEST_F(FolderBuilderTest, CapitalsComeFirstThenTheRest) {
  for (const char* name : {"Programs/b.lnk", "Programs/B.lnk", "a.lnk"}) Touch(name);
  EXPECT_EQ(Read(),
            (std::vector<Listed>{{u"B", u"\\Windows\\Start Menu\\Programs\\B.lnk", 0},
                                 {u"a", u"\\Windows\\Start Menu\\a.lnk", 1},
                                 {u"b", u"\\Windows\\Start Menu\\Programs\\b.lnk", 2}}));
}

// Names starting with a dot, links named "icon" (extension in any case) and anything under "Zeq
// Debug Tools", nested folders included, are dropped; "ZEQ Debug Tools" differs only in case and
// is kept, and ".LNK" is stripped like ".lnk".
TEST_F(FolderBuilderTest, HiddenFilesIconLinksAndTheDebugToolsAreLeftOut) {
  for (const char* name : {"Programs/Notes.LNK",
                           "Programs/.Secret.lnk",
                           "Programs/Tools/icon.LNK",
                           "icon.lnk",
                           "Programs/Zeq Debug Tools/Probe.lnk",
                           "Programs/Zeq Debug Tools/Deeper/Trace.lnk",
                           "Programs/ZEQ Debug Tools/Kept.lnk",
                           "Programs/Tools/Zeta.lnk"}) {
    Touch(name);
  }
  EXPECT_EQ(Read(),
            (std::vector<Listed>{{u"Kept", u"\\Windows\\Start Menu\\Programs\\ZEQ Debug Tools\\Kept.lnk", 0},
                                 {u"Notes", u"\\Windows\\Start Menu\\Programs\\Notes.LNK", 1},
                                 {u"Zeta", u"\\Windows\\Start Menu\\Programs\\Tools\\Zeta.lnk", 2}}));
}

// Files without a .lnk extension are listed too; "ab" and "abcd" are no longer than an extension,
// so nothing is cut, while "x.lnk" becomes "x".
TEST_F(FolderBuilderTest, NamesTooShortForAnExtensionAreShownWhole) {
  for (const char* name : {"abcd", "x.lnk", "ab"}) Touch(name);
  EXPECT_EQ(Read(),
            (std::vector<Listed>{{u"ab", u"\\Windows\\Start Menu\\ab", 0},
                                 {u"abcd", u"\\Windows\\Start Menu\\abcd", 1},
                                 {u"x", u"\\Windows\\Start Menu\\x.lnk", 2}}));
}

// No file is touched, so the Start Menu folder does not exist; the read still succeeds and the
// stale item is gone.
TEST_F(FolderBuilderTest, WithoutAStartMenuTheListIsEmpty) { EXPECT_EQ(Read(), std::vector<Listed>{}); }

}  // namespace
