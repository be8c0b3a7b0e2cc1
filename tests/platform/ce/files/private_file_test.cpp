/*
 * Checks ce::MakePrivateFile. A missing file is created empty with mode 0600, while an existing
 * file keeps both its content and its mode. A file whose folder is missing is not created, and the
 * call returns false.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ce/files/private_folder.h"
#include "tests/support/device_fixture.h"

namespace {

using velora::testing::ModeOf;

class PrivateFileTest : public velora::testing::DeviceTest {};

TEST_F(PrivateFileTest, MakesAMissingFileForItsUserAloneAndLeavesAnExistingOne) {
  const auto made = device_.path() / "made";
  EXPECT_TRUE(ce::MakePrivateFile(made));
  EXPECT_EQ(ModeOf(made), "0600");
  EXPECT_EQ(std::filesystem::file_size(made), 0u);

  const auto existing = device_.path() / "existing";
  std::ofstream(existing) << "kept";
  // group_read gives the existing file mode 0640, so the later check shows its mode is left as it
  // was and not tightened to 0600.
  std::filesystem::permissions(
      existing,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
  EXPECT_TRUE(ce::MakePrivateFile(existing));
  EXPECT_EQ(ModeOf(existing), "0640");
  std::ifstream in(existing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");

  EXPECT_FALSE(ce::MakePrivateFile(device_.path() / "missing" / "file"));
}

}  // namespace
