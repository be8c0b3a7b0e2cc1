// The shell's icon of a file as the icon cache keeps it: drawn at the
// device's icon size, bottom row first, alpha all or nothing by the
// picture's transparency; nothing for a file the shell shows no icon for.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/ce/files/paths.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/system_metrics.h"
#include "platform/ce/text.h"
#include "platform/shell/shortcut.h"
#include "services/launcher/shell_access.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using velora::testing::Bgra;
using Zeq::Services::Launcher::ShellIconPixels;

class ShellIconPixelsTest : public ::testing::Test {
 protected:
  velora::testing::TempDeviceRoot device_;
};

constexpr Bgra kOpaque[] = {{1, 2, 3, 255}};

Bgra PixelOf(const Zeq::Services::Launcher::IconPixels& pixels, int32_t index) {
  Bgra pixel{};
  std::memcpy(&pixel, pixels.Bits() + static_cast<size_t>(index) * 4, 4);
  return pixel;
}

TEST_F(ShellIconPixelsTest, ThePicturesRowsComeBottomFirstWithAlphaAllOrNothing) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, u"IconWidth", 2), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, u"IconHeight", 2), S_OK);
  // Top row: opaque red, clear; bottom row: half-clear green, opaque blue.
  const Bgra picture[] = {{0, 0, 255, 255}, {9, 9, 9, 0}, {0, 255, 0, 128}, {255, 0, 0, 255}};
  velora::testing::WriteHostFileBytes(u"\\Apps\\a.exe", "x");
  velora::testing::WritePicture(u"\\Apps\\a.exe.png", velora::testing::MakeBitmap(2, 2, picture));
  const auto pixels = ShellIconPixels(Velora::string(u"\\Apps\\a.exe"));
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(pixels->Width(), 2);
  ASSERT_EQ(pixels->Height(), 2);
  const Bgra expected[] = {{0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 0}};
  for (int32_t at = 0; at < 4; ++at) EXPECT_EQ(PixelOf(*pixels, at), expected[at]) << at;
}

// The picture is not looked at before it is read, so every picture that
// cannot be read must fail the read itself.
TEST_F(ShellIconPixelsTest, AFileTheShellShowsNoIconForGivesNone) {
  velora::testing::WriteHostFileBytes(u"\\Apps\\bare.exe", "x");
  // So does a file whose picture is there but cannot be drawn.
  velora::testing::WriteHostFileBytes(u"\\Apps\\broken.exe", "x");
  velora::testing::WriteHostFileBytes(u"\\Apps\\broken.exe.png", "not a picture");
  velora::testing::WriteHostFileBytes(u"\\Apps\\folder.exe", "x");
  std::filesystem::create_directories(*ce::MapPath(u"\\Apps\\folder.exe.png"));
  velora::testing::WriteHostFileBytes(u"\\Menu\\Damaged.lnk", "not a shortcut");
  ASSERT_TRUE(shell::WriteShortcut(u"\\Menu\\Gone.lnk", {u"\\Apps\\bare.exe", u"", u"\\Apps\\gone.png"}));
  ASSERT_TRUE(shell::WriteShortcut(u"\\Menu\\Folder.lnk", {u"\\Apps\\folder.exe", u"", u""}));
  // A picture beside the phone's file system, reached through a link.
  velora::testing::WritePicture(u"\\Apps\\inside.png", velora::testing::MakeBitmap(1, 1, kOpaque));
  std::filesystem::rename(*ce::MapPath(u"\\Apps\\inside.png"), device_.path() / "outside.png");
  std::filesystem::create_symlink(device_.path() / "outside.png", *ce::MapPath(u"\\Apps\\out.png"));
  ASSERT_TRUE(shell::WriteShortcut(u"\\Menu\\Outside.lnk", {u"\\Apps\\bare.exe", u"", u"\\Apps\\out.png"}));
  const char16_t* paths[] = {u"\\Apps\\bare.exe",
                             u"\\Apps\\missing.exe",
                             u"\\Apps\\broken.exe",
                             u"\\Apps\\folder.exe",
                             u"\\Menu\\Folder.lnk",
                             u"\\Menu\\Gone.lnk",
                             u"\\Menu\\Damaged.lnk",
                             u"\\Menu\\Outside.lnk",
                             u""};
  for (const char16_t* path : paths) {
    EXPECT_EQ(ShellIconPixels(Velora::string(path)), nullptr) << ce::Utf16ToUtf8(path);
  }
}

}  // namespace
