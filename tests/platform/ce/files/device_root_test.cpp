#include "platform/ce/files/device_root.h"

#include <filesystem>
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

}  // namespace
