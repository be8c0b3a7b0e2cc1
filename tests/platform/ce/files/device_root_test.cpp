#include "platform/ce/files/device_root.h"
#include "platform/ce/files/device_init_mark.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/device_fixture.h"

namespace {

using DeviceRootTest = velora::testing::DeviceTest;
using velora::testing::ModeOf;

TEST_F(DeviceRootTest, ANewRootAndItsFoldersArePrivateHoweverItIsNamed) {
  const struct {
    const char* given;   // under the test's own folder
    const char* folder;  // the root that results
  } cases[] = {{"phone", "phone"}, {"slash/", "slash"}, {"deep/er/phone", "deep/er/phone"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(ce::CreateDeviceRoot(device_.path() / c.given)) << c.given;
    const auto root = device_.path() / c.folder;
    for (const auto& folder : {root, root / "fs", root / "run"}) {
      EXPECT_EQ(ModeOf(folder), "0700") << c.given << ": " << folder;
    }
  }
}

// What a program is told of the root it is given, before it makes anything
// there.
TEST_F(DeviceRootTest, ARootThatCannotServeIsNamedWithWhy) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::canonical(device_.path());
  std::ofstream(folder / "file") << "x";
  const fs::path missing = folder / "typo";
  const std::string noRoot = "there is no device root at " + missing.string() +
                             "; make one with: velora-device --device " + missing.string() + " init";
  const fs::path empty = folder / "empty";
  fs::create_directory(empty);
  // Files of the user's, with no phone file system among them.
  const fs::path notADevice = folder / "papers";
  fs::create_directories(notADevice / "run");
  std::ofstream(notADevice / "fs") << "x";
  // What an init cut short leaves: the phone's folders and its mark, or
  // its mark alone.
  const fs::path halfMade = folder / "half";
  ASSERT_TRUE(ce::CreateDeviceRoot(halfMade));
  std::ofstream(halfMade / ce::kDeviceInitMark).flush();
  const fs::path justMarked = folder / "marked";
  fs::create_directory(justMarked);
  std::ofstream(justMarked / ce::kDeviceInitMark).flush();
  const auto unfinished = [](const fs::path& root) {
    return "the device in " + root.string() +
           " is unfinished, its init under way or cut short; once none runs, empty the folder and make one with: "
           "velora-device --device " +
           root.string() + " init";
  };
  const auto noDeviceIn = [](const fs::path& root) {
    return "there is no device in " + root.string() + "; make one with: velora-device --device " + root.string() +
           " init";
  };
  const struct {
    const char* label;
    fs::path root;
    ce::DeviceRootUse use;
    std::string trouble;
  } cases[] = {
      {"a device root", folder, ce::DeviceRootUse::kExisting, ""},
      {"a missing one to use", missing, ce::DeviceRootUse::kExisting, noRoot},
      {"a missing one to make", missing, ce::DeviceRootUse::kToMake, ""},
      {"a missing one under a file",
       folder / "file" / "phone",
       ce::DeviceRootUse::kExisting,
       "there is no device root at " + (folder / "file" / "phone").string() +
           "; make one with: velora-device --device " + (folder / "file" / "phone").string() + " init"},
      {"a file",
       folder / "file",
       ce::DeviceRootUse::kToMake,
       "the device root " + (folder / "file").string() + " is not a folder"},
      {"an empty folder to use", empty, ce::DeviceRootUse::kExisting, noDeviceIn(empty)},
      {"an empty folder to make", empty, ce::DeviceRootUse::kToMake, ""},
      // Init makes a device only in an empty folder, so none is advised.
      {"a folder of other files",
       notADevice,
       ce::DeviceRootUse::kExisting,
       "there is no device in " + notADevice.string() + ", which holds other files"},
      {"a half-made device", halfMade, ce::DeviceRootUse::kExisting, unfinished(halfMade)},
      {"a device just marked", justMarked, ce::DeviceRootUse::kExisting, unfinished(justMarked)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ce::DeviceRootTrouble(c.root, c.use), c.trouble) << c.label;
  }
  EXPECT_FALSE(fs::exists(missing)) << "a look makes nothing";
  EXPECT_TRUE(fs::is_empty(empty)) << "a look makes nothing";
}

// Measured with its links resolved, as SQLite names the databases' files,
// whether the root is there yet or not.
TEST_F(DeviceRootTest, ARootLongerThanItsDatabasesAllowIsRefused) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::canonical(device_.path());
  // Under the test's folder, in folders of 100 characters and one of the rest.
  const auto padded = [&folder](size_t length) {
    std::string path = folder.string() + "/" + std::string(100, 'p');
    while (path.size() + 102 < length) path += "/" + std::string(100, 'p');
    return fs::path(path + "/" + std::string(length - path.size() - 1, 'q'));
  };
  const std::string tooLong = "the device root's path is 451 bytes long, over the 450 that its databases allow";
  EXPECT_EQ(ce::DeviceRootTrouble(padded(450), ce::DeviceRootUse::kToMake), "");
  EXPECT_EQ(ce::DeviceRootTrouble(padded(451), ce::DeviceRootUse::kToMake), tooLong);
  EXPECT_EQ(ce::DeviceRootTrouble(fs::path(padded(451).string() + "/"), ce::DeviceRootUse::kToMake), tooLong)
      << "an ending slash adds nothing";
  EXPECT_EQ(ce::DeviceRootTrouble(padded(451), ce::DeviceRootUse::kExisting), tooLong) << "said before its absence";

  // A short name for a long folder: measured as SQLite sees it.
  const fs::path target = padded(440);
  fs::create_directories(target);
  fs::create_directory_symlink(target, folder / "l");
  EXPECT_EQ(ce::DeviceRootTrouble(folder / "l" / "phone", ce::DeviceRootUse::kToMake), "");
  EXPECT_EQ(ce::DeviceRootTrouble(folder / "l" / "phone.long.name", ce::DeviceRootUse::kToMake),
            "the device root's path is 456 bytes long, over the 450 that its databases allow");
}

}  // namespace
