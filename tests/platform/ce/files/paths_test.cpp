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
  MapPathTest() {
    for (const char* file : {"Windows/x.lnk",
                             "Program Files/Velora/velora.xml",
                             "Dup/ABC",
                             "Dup/aBc",
                             "\xE4\xB8\xAD\xE6\x96\x87/\xE6\x96\x87\xE4\xBB\xB6.txt",  // 中文/文件.txt
                             "\xC3\x84/a"}) {                                          // Ä/a
      const fs::path path = ce::FileSystemRoot() / file;
      fs::create_directories(path.parent_path());
      std::ofstream(path) << "x";
    }
  }

  // The host path below fs/ that the test expects.
  static fs::path Host(const std::string& relative) {
    return relative.empty() ? ce::FileSystemRoot() : ce::FileSystemRoot() / relative;
  }
};

struct MapCase {
  std::u16string cePath;
  std::optional<std::string> host;  // below fs/; nullopt when refused
};

class MapPathTableTest : public MapPathTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapPathTableTest, MapsOrRefuses) {
  const MapCase& c = GetParam();
  const auto mapped = ce::MapPath(c.cePath);
  if (!c.host) {
    EXPECT_FALSE(mapped.has_value()) << *mapped;
  } else {
    ASSERT_TRUE(mapped.has_value());
    EXPECT_EQ(*mapped, Host(*c.host));
  }
}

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

TEST_F(MapPathTest, SymbolicLinkOutOfTheFileSystemIsRefused) {
  fs::create_directory_symlink(device_.path(), ce::FileSystemRoot() / "Out");
  std::ofstream(device_.path() / "registry.db") << "x";
  for (const char16_t* path : {u"\\Out", u"\\out\\registry.db", u"\\OUT\\run\\new.txt", u"\\out\\missing\\file"}) {
    EXPECT_FALSE(ce::MapPath(path).has_value()) << ce::MapPath(path)->string();
  }
}

TEST_F(MapPathTest, DanglingSymbolicLinkIsRefused) {
  fs::create_symlink(device_.path() / "run" / "created.txt", ce::FileSystemRoot() / "Windows" / "link.txt");
  EXPECT_FALSE(ce::MapPath(u"\\Windows\\LINK.TXT").has_value());
}

TEST_F(MapPathTest, SymbolicLinkWithinTheFileSystemIsFollowed) {
  fs::create_directory_symlink("Program Files/Velora", ce::FileSystemRoot() / "Shortcut");
  EXPECT_EQ(ce::MapPath(u"\\shortcut\\VELORA.xml"), Host("Shortcut/velora.xml"));
  EXPECT_EQ(ce::MapPath(u"\\shortcut\\New.xml"), Host("Shortcut/New.xml"));
}

TEST_F(MapPathTest, PathThroughAFileIsKeptAsGiven) {
  EXPECT_EQ(ce::MapPath(u"\\windows\\X.LNK\\Inner"), Host("Windows/x.lnk/Inner"));
}

}  // namespace
