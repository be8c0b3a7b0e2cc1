// A machine-status test: a fresh device root, the test's own UI thread with
// its dispatcher, and a way to know that the registry's reports of some
// writes have all been handed on: a sentinel written after them, heard by a
// watch of the test's own.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "platform/ce/registry/registry_notify.h"
#include "tests/support/change_collector.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace velora::testing {

// A table row's description as a test name.
inline std::string CaseName(std::string_view what) {
  std::string name;
  for (const char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class MachineStatusTest : public UiDispatcherTest {
 protected:
  static constexpr char16_t kSentinelKey[] = u"Software\\Velora\\Test";

  void SetUp() override {
    UiDispatcherTest::SetUp();
    ASSERT_EQ(ce::RegistryWatch(HKEY_CURRENT_USER, kSentinelKey, u"Sentinel", sentinels_.Callback(), &sentinel_), S_OK);
  }
  void TearDown() override {
    RegistryCloseNotification(sentinel_);
    UiDispatcherTest::TearDown();
  }

  // Returns once every report of the writes made before it has been delivered
  // (and so posted to the dispatcher by whoever watched them).
  void WaitForReportsSoFar() {
    const std::u16string name = u"Sentinel";
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSentinelKey, name.c_str(), ++sentinelWrites_), S_OK);
    ASSERT_GE(sentinels_.WaitFor(sentinelWrites_).size(), sentinelWrites_);
  }

  TempDeviceRoot device_;

 private:
  ChangeCollector sentinels_;
  HREGNOTIFY sentinel_ = nullptr;
  size_t sentinelWrites_ = 0;
};

}  // namespace velora::testing
