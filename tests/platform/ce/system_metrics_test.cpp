// The icon size is the device's setting, 32 × 32 unless set.
#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "platform/ce/system_metrics.h"
#include "tests/support/device_fixture.h"

namespace {

using SystemMetricsTest = velora::testing::DeviceTest;

struct IconSetting {
  int metric;
  const char16_t* valueName;
  DWORD stored;
  int expected;
};

class IconSizeTest : public SystemMetricsTest, public ::testing::WithParamInterface<IconSetting> {};

TEST_P(IconSizeTest, FollowsTheDeviceSetting) {
  const IconSetting& c = GetParam();
  EXPECT_EQ(GetSystemMetrics(c.metric), 32);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, c.valueName, c.stored), S_OK);
  EXPECT_EQ(GetSystemMetrics(c.metric), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IconSizeTest,
                         ::testing::Values(IconSetting{SM_CXICON, u"IconWidth", 48, 48},
                                           IconSetting{SM_CYICON, u"IconHeight", 16, 16},
                                           IconSetting{SM_CXICON, u"IconWidth", 0, 32},
                                           IconSetting{SM_CYICON, u"IconHeight", 0x80000000u, 32}));

TEST_F(SystemMetricsTest, AMetricThePhoneLacksIsZero) { EXPECT_EQ(GetSystemMetrics(0), 0); }

}  // namespace
