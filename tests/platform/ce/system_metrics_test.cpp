// The icon size is the device's setting, 32 × 32 unless set, kept between
// reads until the registry changes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_store.h"
#include "platform/ce/system_metrics.h"
#include "tests/support/device_fixture.h"

namespace {

using SystemMetricsTest = velora::testing::DeviceTest;

// `metric` is read through GetSystemMetrics, and `valueName` is the DWORD under kSystemMetricsKey
// that is set to `stored`; `expected` is what the read must then give.
struct IconSetting {
  int metric;
  const char16_t* valueName;
  DWORD stored;
  int expected;
};

class IconSizeTest : public SystemMetricsTest, public ::testing::WithParamInterface<IconSetting> {};

// The first read comes before any value is set and must give 32. The read after RegistrySetDWORD
// must not serve that first answer again.
TEST_P(IconSizeTest, FollowsTheDeviceSetting) {
  const IconSetting& c = GetParam();
  EXPECT_EQ(GetSystemMetrics(c.metric), 32);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, c.valueName, c.stored), S_OK);
  EXPECT_EQ(GetSystemMetrics(c.metric), c.expected);
}

// A stored 0 and a stored 0x80000000 both read as 32, the same as when nothing is set.
INSTANTIATE_TEST_SUITE_P(Cases, IconSizeTest,
                         ::testing::Values(IconSetting{SM_CXICON, u"IconWidth", 48, 48},
                                           IconSetting{SM_CYICON, u"IconHeight", 16, 16},
                                           IconSetting{SM_CXICON, u"IconWidth", 0, 32},
                                           IconSetting{SM_CYICON, u"IconHeight", 0x80000000u, 32}));

TEST_F(SystemMetricsTest, AMetricThePhoneLacksIsZero) { EXPECT_EQ(GetSystemMetrics(0), 0); }

// Every way the setting can change after a read that kept it.
enum class Change { SetHere, SetByAnotherProcess, DeleteValue, DeleteKey, AnotherDeviceRoot };

// `label` becomes the test name and `expected` is the icon width read after `change`.
struct KeptCase {
  const char* label;
  Change change;
  int expected;
};

// Points the device root back at device_ after every case, since the AnotherDeviceRoot case reads
// through a TempDeviceRoot of its own.
class KeptIconSizeTest : public SystemMetricsTest, public ::testing::WithParamInterface<KeptCase> {
 protected:
  void TearDown() override { ce::SetDeviceRoot(device_.path()); }
};

TEST_P(KeptIconSizeTest, AChangedSettingIsReadAgain) {
  // Setting 48 and reading it first makes the value kept, so each case tests whether its change
  // makes the next read look again.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, u"IconWidth", 48), S_OK);
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 48);
  std::optional<velora::testing::TempDeviceRoot> otherRoot;
  switch (GetParam().change) {
    case Change::SetHere:
      ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, u"IconWidth", 64), S_OK);
      break;
    case Change::SetByAnotherProcess: {
      // A store of its own on the same file writes as another process does.
      ce::registry::Store other(device_.path());
      ce::registry::KeyRef root, key;
      ASSERT_EQ(other.Resolve(HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS);
      ASSERT_EQ(other.Open(root, kSystemMetricsKey, &key), ERROR_SUCCESS);
      const DWORD side = 20;
      // `side` is passed as its raw 4 bytes (sizeof side) under type REG_DWORD.
      ASSERT_EQ(other.SetValue(key, u"IconWidth", REG_DWORD, reinterpret_cast<const BYTE*>(&side), sizeof side),
                ERROR_SUCCESS);
      break;
    }
    case Change::DeleteValue: {
      HKEY key = nullptr;
      ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSystemMetricsKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
      EXPECT_EQ(RegDeleteValueW(key, u"IconWidth"), ERROR_SUCCESS);
      RegCloseKey(key);
      break;
    }
    // With the whole key gone, the read must fall back to 32 rather than keep 48.
    case Change::DeleteKey: ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSystemMetricsKey), ERROR_SUCCESS); break;
    case Change::AnotherDeviceRoot:
      // As many writes as on the first root, so its registry has counted as
      // many changes.
      otherRoot.emplace();
      ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, u"IconWidth", 16), S_OK);
      break;
  }
  // In the AnotherDeviceRoot case, `otherRoot` is still alive here, so this read is made while
  // that root is in place.
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptIconSizeTest,
                         ::testing::Values(KeptCase{"set here", Change::SetHere, 64},
                                           KeptCase{"set by another process", Change::SetByAnotherProcess, 20},
                                           KeptCase{"value deleted", Change::DeleteValue, 32},
                                           KeptCase{"key deleted", Change::DeleteKey, 32},
                                           KeptCase{"another device root", Change::AnotherDeviceRoot, 16}),
                         [](const auto& info) {
                           std::string name = info.param.label;
                           // Spaces become underscores so the labels can serve as test names: "set
                           // here" becomes "set_here".
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

}  // namespace
