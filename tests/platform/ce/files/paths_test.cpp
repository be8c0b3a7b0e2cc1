/*
 * Checks how ce::MapPath turns a device path written with backslashes or slashes into a host path
 * below the file-system root, or refuses it. The fixture plants a small tree, and ExpectMapping
 * compares each result with Host() of the expected relative path. The tree includes two names that
 * differ only in case and some non-ASCII names. One table covers case folding, separators, "." and
 * "..", steps above the root, and characters with no host form. Other cases plant symbolic links:
 * a link that leads off the device or dangles is refused, and one that stays inside is followed.
 */
#include "platform/ce/files/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"

namespace {

namespace fs = std::filesystem;

class MapPathTest : public velora::testing::DeviceTest {
 protected:
  // Each file gets one byte so that it and its folders exist. The Dup pair lets the table tell an
  // exact match from a case-insensitive one, and the non-ASCII trees show that only ASCII letters
  // fold.
  MapPathTest() {
    for (const char* file : {"Windows/x.lnk",
                             "Program Files/Velora/velora.xml",
                             "Dup/ABC",
                             "Dup/aBc",
                             "\xE4\xB8\xAD\xE6\x96\x87/\xE6\x96\x87\xE4\xBB\xB6.txt",  // 中文/文件.txt
                             "\xC3\x84/a"}) {                                          // Ä/a
      const fs::path path = ce::FileSystemRoot() / file;
      // std::ofstream creates no folders, so the parents are made first. This does nothing when an
      // earlier entry already made them, as with the second Dup file.
      fs::create_directories(path.parent_path());
      std::ofstream(path) << "x";
    }
  }

  // The host path below fs/ that the test expects.
  static fs::path Host(const std::string& relative) {
    // An empty relative path means the root itself. The "", "\\" and "\\Windows\\.." cases
    // therefore compare against FileSystemRoot() exactly, because root / "" would add a trailing
    // separator.
    return relative.empty() ? ce::FileSystemRoot() : ce::FileSystemRoot() / relative;
  }

  // `host` below fs/; nullopt when the path must be refused.
  static void ExpectMapping(const std::u16string& cePath, const std::optional<std::string>& host) {
    const auto mapped = ce::MapPath(cePath);
    if (!host) {
      // gtest streams the message only when the expectation fails, which is only when a value is
      // present, so dereferencing mapped here shows the unexpected host path.
      EXPECT_FALSE(mapped.has_value()) << *mapped;
    } else {
      // ASSERT ends the test before an empty optional could be dereferenced.
      ASSERT_TRUE(mapped.has_value());
      EXPECT_EQ(*mapped, Host(*host));
    }
  }
};

struct MapCase {
  std::u16string cePath;
  std::optional<std::string> host;  // below fs/; nullopt when refused
};

// Every MapCase runs on a fresh copy of the planted tree, because it inherits the fixture's
// constructor.
class MapPathTableTest : public MapPathTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapPathTableTest, MapsOrRefuses) {
  const MapCase& c = GetParam();
  ExpectMapping(c.cePath, c.host);
}

// "\\Dup\\abc" matches neither name exactly, so it takes the candidate first in byte order: 'A'
// (0x41) sorts before 'a' (0x61), so the result is ABC. The embedded-NUL case passes a length of 9
// so the NUL and "name" stay in the path. Any ".." above the root is refused, even when later
// parts would lead back inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapPathTableTest,
    ::testing::Values(
        MapCase{u"\\Windows\\x.lnk", "Windows/x.lnk"}, MapCase{u"\\WINDOWS\\X.LNK", "Windows/x.lnk"},
        MapCase{u"windows\\x.lnk", "Windows/x.lnk"},     // the leading separator is optional
        MapCase{u"/windows//./X.lnk", "Windows/x.lnk"},  // forward slashes, empty and "."
        MapCase{u"\\program files\\VELORA\\Velora.XML", "Program Files/Velora/velora.xml"},
        MapCase{u"\\Windows\\New Folder\\Doc.TXT", "Windows/New Folder/Doc.TXT"},  // missing parts as given
        MapCase{u"\\Missing\\WINDOWS", "Missing/WINDOWS"},  // nothing is looked up below a missing part
        MapCase{u"\\Dup\\aBc", "Dup/aBc"},                  // an exact match wins
        MapCase{u"\\Dup\\abc", "Dup/ABC"},                  // else the first in byte order
        MapCase{u"\\\u00E4\\a", "\xC3\xA4/a"},              // only ASCII letters ignore case
        MapCase{u"\\\u4E2D\u6587\\\u6587\u4EF6.TXT", "\xE4\xB8\xAD\xE6\x96\x87/\xE6\x96\x87\xE4\xBB\xB6.txt"},
        MapCase{u"\\\u4E2D\u6587\\\u65B0", "\xE4\xB8\xAD\xE6\x96\x87/\xE6\x96\xB0"},
        MapCase{u"\\Windows\\..\\program files\\.\\Velora\\..\\velora", "Program Files/Velora"},
        MapCase{u"\\Missing\\..\\windows", "Windows"}, MapCase{u"", ""}, MapCase{u"\\", ""},
        MapCase{u"\\Windows\\..", ""}, MapCase{u"..", std::nullopt}, MapCase{u"..\\..\\registry.db", std::nullopt},
        MapCase{u"\\a\\..\\..\\etc\\passwd", std::nullopt},
        MapCase{u"\\Windows\\..\\..\\fs\\Windows", std::nullopt},  // refused even when it would come back
        MapCase{u"/Windows/../../../etc/passwd", std::nullopt},
        MapCase{std::u16string(u"\\bad\xD800name"), std::nullopt},  // no host form of a lone surrogate
        MapCase{std::u16string(u"\\nul\0name", 9), std::nullopt}));

// Out points at the device folder, outside the file-system root. All four paths are refused: the
// link itself, an existing file through it, a new file below an existing folder through it, and a
// path below a missing part.
TEST_F(MapPathTest, SymbolicLinkOutOfTheFileSystemIsRefused) {
  fs::create_directory_symlink(device_.path(), ce::FileSystemRoot() / "Out");
  std::ofstream(device_.path() / "registry.db") << "x";
  for (const char16_t* path : {u"\\Out", u"\\out\\registry.db", u"\\OUT\\run\\new.txt", u"\\out\\missing\\file"}) {
    // The dereference in the message runs only on failure, which is when a value came back.
    EXPECT_FALSE(ce::MapPath(path).has_value()) << ce::MapPath(path)->string();
  }
}

// The link's target lies outside the file-system root and does not exist, yet MapPath still
// refuses a path to the link.
TEST_F(MapPathTest, DanglingSymbolicLinkIsRefused) {
  fs::create_symlink(device_.path() / "run" / "created.txt", ce::FileSystemRoot() / "Windows" / "link.txt");
  EXPECT_FALSE(ce::MapPath(u"\\Windows\\LINK.TXT").has_value());
}

TEST_F(MapPathTest, SymbolicLinkWithinTheFileSystemIsFollowed) {
  // The relative target resolves against the link's folder, the root, so it stays inside. The
  // mapped path keeps the link name Shortcut: an existing file takes its stored case, and a
  // missing one keeps the case given.
  fs::create_directory_symlink("Program Files/Velora", ce::FileSystemRoot() / "Shortcut");
  EXPECT_EQ(ce::MapPath(u"\\shortcut\\VELORA.xml"), Host("Shortcut/velora.xml"));
  EXPECT_EQ(ce::MapPath(u"\\shortcut\\New.xml"), Host("Shortcut/New.xml"));
}

// A symbolic link anywhere on the existing part of a path, however it was
// found, decides whether the path stays on the device.
struct LinkCase {
  const char* label;
  const char* link;    // below fs/
  const char* target;  // as the link holds it; "@" stands for the device root
  std::u16string cePath;
  std::optional<std::string> host;  // below fs/; nullopt when refused
};

class MapPathLinkTest : public MapPathTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(MapPathLinkTest, MapsOrRefuses) {
  const LinkCase& c = GetParam();
  // The outside file exists, so a refusal cannot come only from a missing target.
  std::ofstream(device_.path() / "registry.db") << "x";
  const fs::path link = ce::FileSystemRoot() / c.link;
  fs::create_directories(link.parent_path());
  const std::string target = c.target;
  // "@" is swapped for the device path, so "@/registry.db" becomes that folder's registry.db.
  // Other targets pass as written and resolve against the link's folder: "../.." from Windows/
  // climbs above the root, while ".." comes back to it.
  fs::create_symlink(target.starts_with('@') ? device_.path().string() + target.substr(1) : target, link);
  ExpectMapping(c.cePath, c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Links, MapPathLinkTest,
    ::testing::Values(
        LinkCase{"DeepInThePath", "Windows/Deep/Out", "@", u"\\Windows\\Deep\\Out\\registry.db", std::nullopt},
        LinkCase{"FoundWithoutCase", "Windows/Out", "@", u"\\WINDOWS\\OUT\\registry.db", std::nullopt},
        LinkCase{"ToAFileOutside", "Windows/reg.db", "@/registry.db", u"\\windows\\REG.DB", std::nullopt},
        LinkCase{"RelativeClimbingOut", "Windows/Up", "../..", u"\\Windows\\Up\\registry.db", std::nullopt},
        LinkCase{"RelativeStayingInside",
                 "Windows/Back",
                 "..",
                 u"\\Windows\\Back\\windows\\X.LNK",
                 "Windows/Back/Windows/x.lnk"},
        LinkCase{"InsideBeforeMissingParts",
                 "Windows/Back",
                 "..",
                 u"\\Windows\\Back\\New\\file.txt",
                 "Windows/Back/New/file.txt"},
        LinkCase{"OutsideBeforeMissingParts", "Windows/Out", "@", u"\\Windows\\Out\\New\\file.txt", std::nullopt}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.label); });

// The root may itself be a link to a folder elsewhere. Once that folder is removed the root
// dangles, and every path is refused, even the empty one.
TEST_F(MapPathTest, TheFileSystemMayItselfBeALinkButNotADanglingOne) {
  const fs::path elsewhere = device_.path() / "elsewhere";
  fs::rename(ce::FileSystemRoot(), elsewhere);
  fs::create_directory_symlink(elsewhere, ce::FileSystemRoot());
  EXPECT_EQ(ce::MapPath(u"\\windows\\X.LNK"), Host("Windows/x.lnk"));
  fs::remove_all(elsewhere);
  EXPECT_FALSE(ce::MapPath(u"\\Windows\\x.lnk").has_value());
  EXPECT_FALSE(ce::MapPath(u"").has_value());
}

TEST_F(MapPathTest, PathThroughAFileIsKeptAsGiven) {
  // x.lnk is a file, yet a part below it is kept as given rather than refused.
  EXPECT_EQ(ce::MapPath(u"\\windows\\X.LNK\\Inner"), Host("Windows/x.lnk/Inner"));
}

}  // namespace
