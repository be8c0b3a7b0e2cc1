/*
 * Tests OperaFavoriteLoader against a hotlist file written into the device fixture's mapped file
 * system. Load returns null when the file is missing or is not a hotlist. IsDataStaleSinceLoad
 * reports true while the file holds something that has not yet been loaded. Rewrite pushes the
 * file's modification time two seconds past its earlier value, so a rewrite can never carry the
 * same time as the file the loader last read.
 */
#include "services/internet/favorites/opera_favorite_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/ce/files/paths.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::Services::WebFavorites::OperaFavoriteLoader;
using velora::testing::WriteHostFileBytes;

// A device path; ce::MapPath turns it into the host path that std::filesystem works on.
constexpr char16_t kFile[] = u"\\Application Data\\Browser\\bookmarks.adr";
constexpr char kOne[] =
    "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n#URL\n\tID=1\n\tNAME=One\n\tURL=http://one/\n";

class OperaFavoriteLoaderTest : public velora::testing::DeviceTest {
 protected:
  // The file written again, its time later than any read before.
  static void Rewrite(const std::string& bytes) {
    // The mapping is dereferenced without a check, and the time is read from the file as it
    // stands, so Rewrite needs the file to exist already.
    const auto host = *ce::MapPath(kFile);
    const auto before = std::filesystem::last_write_time(host);
    WriteHostFileBytes(kFile, bytes);
    std::filesystem::last_write_time(host, before + std::chrono::seconds(2));
  }
};

// Without a file there is nothing newer to load, so the loader does not report stale data.
TEST_F(OperaFavoriteLoaderTest, MissingFileLoadsNothingAndIsNotStale) {
  OperaFavoriteLoader loader(kFile);
  EXPECT_FALSE(loader.IsDataStaleSinceLoad());
  EXPECT_EQ(loader.Load(false, -1), nullptr);
}

// A loader that has never loaded counts an existing file as stale, and the first Load clears that.
TEST_F(OperaFavoriteLoaderTest, ExistingFileIsStaleBeforeTheFirstLoad) {
  WriteHostFileBytes(kFile, kOne);
  OperaFavoriteLoader loader(kFile);
  EXPECT_TRUE(loader.IsDataStaleSinceLoad());
  ASSERT_NE(loader.Load(false, -1), nullptr);
  EXPECT_FALSE(loader.IsDataStaleSinceLoad());
}

TEST_F(OperaFavoriteLoaderTest, RewrittenFileIsStaleUntilTheNextLoad) {
  WriteHostFileBytes(kFile, kOne);
  OperaFavoriteLoader loader(kFile);
  const auto first = loader.Load(false, -1);
  ASSERT_NE(first, nullptr);
  Rewrite(std::string(kOne) + "#URL\n\tID=2\n\tNAME=Two\n\tURL=http://two/\n");
  // Asked twice, so that asking is shown not to clear the flag; only the Load below does.
  EXPECT_TRUE(loader.IsDataStaleSinceLoad());
  EXPECT_TRUE(loader.IsDataStaleSinceLoad());
  const auto second = loader.Load(false, -1);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(loader.IsDataStaleSinceLoad());
  // The list handed out first lives on unchanged beside the new one.
  EXPECT_EQ(first->GetCount(), 1u);
  EXPECT_EQ(second->GetCount(), 2u);
  EXPECT_EQ(second->GetItem(2), nullptr);
}

TEST_F(OperaFavoriteLoaderTest, FileOfAnotherFormatLoadsNothing) {
  WriteHostFileBytes(kFile, "<html>not a hotlist</html>");
  // Fails despite the skipFolders and maximum arguments, because the header check comes first.
  EXPECT_EQ(OperaFavoriteLoader(kFile).Load(true, 2), nullptr);
}

}  // namespace
