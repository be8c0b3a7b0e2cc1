// Operator libraries: opened only from the device's "\Windows\" folder, found
// again after a failed load, and kept once loaded.
#include "platform/ce/kernel/companion_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ce/files/replace_file.h"
#include "tests/support/device_fixture.h"

namespace {

// A real shared library with the export below: the fake photo library.
constexpr char kFake[] = "velora-fake-photo-upload.so";
constexpr char kExport[] = "PAPIGetUploadStatus";

using Status = int (*)(const char16_t*, unsigned char*);

class CompanionLibraryTest : public velora::testing::DeviceTest {
 protected:
  std::filesystem::path Windows() const { return device_.path() / "fs" / "Windows"; }

  void Put(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(ce::ReplaceFileContents(path, bytes), 0);
  }

  static std::vector<uint8_t> FakeBytes() {
    std::ifstream in(std::filesystem::path(VELORA_BIN_DIR) / kFake, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(CompanionLibraryTest, ALibraryIsLookedForAgainUntilItLoadsAndThenKeptForGood) {
  ASSERT_FALSE(FakeBytes().empty());
  ce::CompanionLibrary library(u"Photo.DLL");
  ce::CompanionExport<Status> status(library, kExport);
  // Each step changes the device, then looks the export up.
  const struct {
    const char* what;
    std::vector<uint8_t> put;  // empty: remove the file
    bool found;
  } steps[] = {
      {"absent", {}, false},
      {"not a library", {'n', 'o', 't'}, false},
      {"the library", FakeBytes(), true},
      {"taken away once loaded", {}, true},
  };
  for (const auto& [what, put, found] : steps) {
    if (put.empty()) {
      std::filesystem::remove(Windows() / "PHOTO.dll");
    } else {
      Put(Windows() / "PHOTO.dll", put);
    }
    EXPECT_EQ(status.Get() != nullptr, found) << what;
    EXPECT_EQ(library.Find(kExport) != nullptr, found) << what;
  }
  EXPECT_EQ(library.Find("NoSuchExport"), nullptr);
}

TEST_F(CompanionLibraryTest, OnlyTheDevicesWindowsFolderIsSearched) {
  // The same library anywhere else, even beside the program or up the tree,
  // is never opened.
  Put(device_.path() / "fs" / "Photo.DLL", FakeBytes());
  Put(device_.path() / "fs" / "Windows" / "Sub" / "Photo.DLL", FakeBytes());
  const char16_t* const names[] = {u"Photo.DLL", u"..\\Photo.DLL", u"Sub\\Photo.DLL", u"Sub/Photo.DLL",
                                   u"velora-fake-photo-upload.so"};
  for (const char16_t* name : names) {
    ce::CompanionLibrary library(name);
    EXPECT_EQ(library.Find(kExport), nullptr) << std::filesystem::path(std::u16string(name)).string();
  }
}

}  // namespace
