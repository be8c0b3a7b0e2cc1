// Companion libraries: opened only from the device's "\Windows\" folder,
// found again after a failed load, and kept once loaded, or loaded for one
// use only.
#include "platform/ce/kernel/companion_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ce/files/replace_file.h"
#include "tests/support/device_fixture.h"

namespace {

// One change of the device before a look-up.
struct DeviceStep {
  const char* what;
  std::vector<uint8_t> put;  // empty: remove the file
  bool found;                // what the look-up then finds
};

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

  // The library file as "\Windows\PHOTO.dll", or none.
  void Apply(const DeviceStep& step) {
    if (step.put.empty()) {
      std::filesystem::remove(Windows() / "PHOTO.dll");
    } else {
      Put(Windows() / "PHOTO.dll", step.put);
    }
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
  const DeviceStep steps[] = {
      {"absent", {}, false},
      {"not a library", {'n', 'o', 't'}, false},
      {"the library", FakeBytes(), true},
      {"taken away once loaded", {}, true},
  };
  for (const DeviceStep& step : steps) {
    Apply(step);
    EXPECT_EQ(status.Get() != nullptr, step.found) << step.what;
    EXPECT_EQ(library.Find(kExport) != nullptr, step.found) << step.what;
  }
  EXPECT_EQ(library.Find("NoSuchExport"), nullptr);
}

TEST_F(CompanionLibraryTest, AUseSeesTheLibraryTheDeviceHoldsWhenItBegins) {
  const DeviceStep steps[] = {
      {"absent", {}, false},
      {"not a library", {'n', 'o', 't'}, false},
      {"the library", FakeBytes(), true},
      {"taken away after a use", {}, false},
      {"put back", FakeBytes(), true},
  };
  for (const DeviceStep& step : steps) {
    Apply(step);
    const ce::CompanionLibraryUse use(u"Photo.DLL");
    EXPECT_EQ(use.Loaded(), step.found) << step.what;
    EXPECT_EQ(use.Find(kExport) != nullptr, step.found) << step.what;
    EXPECT_EQ(use.Find("NoSuchExport"), nullptr) << step.what;
  }
}

// A use holds the library it loaded until it ends, whatever the device does.
TEST_F(CompanionLibraryTest, AUseKeepsItsLibraryWhileItLasts) {
  Put(Windows() / "Photo.DLL", FakeBytes());
  const ce::CompanionLibraryUse use(u"Photo.DLL");
  std::filesystem::remove(Windows() / "Photo.DLL");
  const auto status = reinterpret_cast<Status>(use.Find(kExport));
  ASSERT_NE(status, nullptr);
  unsigned char record[516] = {};
  EXPECT_EQ(status(u"\\My Documents\\a.jpg", record), 1);
  EXPECT_FALSE(ce::CompanionLibraryUse(u"Photo.DLL").Loaded());
}

TEST_F(CompanionLibraryTest, OnlyTheDevicesWindowsFolderIsSearched) {
  // The same library anywhere else, even beside the program or up the tree,
  // is never opened.
  Put(device_.path() / "fs" / "Photo.DLL", FakeBytes());
  Put(device_.path() / "fs" / "Windows" / "Sub" / "Photo.DLL", FakeBytes());
  const char16_t* const names[] = {
      u"Photo.DLL", u"..\\Photo.DLL", u"Sub\\Photo.DLL", u"Sub/Photo.DLL", u"velora-fake-photo-upload.so"};
  for (const char16_t* name : names) {
    ce::CompanionLibrary library(name);
    EXPECT_EQ(library.Find(kExport), nullptr) << std::filesystem::path(std::u16string(name)).string();
    EXPECT_FALSE(ce::CompanionLibraryUse(name).Loaded()) << std::filesystem::path(std::u16string(name)).string();
  }
}

}  // namespace
