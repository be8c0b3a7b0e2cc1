/*
 * Tests shell::QueryStaysVisible, which reads a value under HKEY_LOCAL_MACHINE. An absent value
 * succeeds and reads as 0, and a stored DWORD 2 reads back as 2. A string value fails and leaves
 * the output untouched, and a null output also fails.
 */
#include "platform/shell/stays_visible.h"

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

using StaysVisibleTest = velora::testing::DeviceTest;

TEST_F(StaysVisibleTest, TheFlagIsTheDevicesAndAbsentMeansNo) {
  uint32_t flag = 7;
  EXPECT_TRUE(shell::QueryStaysVisible(&flag));
  EXPECT_EQ(flag, 0u);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, shell::kShellStateKey, shell::kStaysVisibleValue, 2), S_OK);
  EXPECT_TRUE(shell::QueryStaysVisible(&flag));
  EXPECT_EQ(flag, 2u);
}

TEST_F(StaysVisibleTest, AnUnreadableStateLeavesTheFlagAlone) {
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, shell::kShellStateKey, shell::kStaysVisibleValue, u"yes"), S_OK);
  uint32_t flag = 7;
  EXPECT_FALSE(shell::QueryStaysVisible(&flag));
  EXPECT_EQ(flag, 7u);
  EXPECT_FALSE(shell::QueryStaysVisible(nullptr));
}

}  // namespace
