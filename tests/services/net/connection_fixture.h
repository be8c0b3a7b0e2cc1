// A connection manager on the scripted platform, with the test's thread as
// the UI thread and a fresh device root for the stored settings.
#pragma once

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/registry/registry.h"
#include "services/net/connection_manager.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/net/fake_connection_manager.h"

namespace velora::testing {

using Velora::Services::ConnectionManager;
using Velora::Services::IConnection;
namespace ConnectionStatus = Velora::Services::ConnectionStatus;

// What one connection heard, and whether all of it came on the UI thread.
struct StatusLog {
  std::vector<ConnectionStatus::Value> heard;
  bool allOnUiThread = true;

  void Follow(IConnection& connection) {
    connection.ConnectStatusChanged([this](ConnectionStatus::Value status) {
      heard.push_back(status);
      allOnUiThread = allOnUiThread && OnUiThread();
    });
  }
};

class ConnectionTest : public UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    fake_ = std::make_shared<FakeConnectionManager>();
  }
  void TearDown() override {
    manager_.reset();
    UiDispatcherTest::TearDown();
  }

  ConnectionManager& Manager() {
    if (!manager_) manager_.emplace(fake_);
    return *manager_;
  }

  // Handles the UI thread's messages until the log has `count` reports.
  static bool PumpUntilHeard(const StatusLog& log, size_t count) {
    return PumpUntil([&] { return log.heard.size() >= count; });
  }

  static void SetSetting(const char16_t* name, DWORD value) {
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", name, value)));
  }
  static std::optional<DWORD> Setting(const char16_t* name) {
    DWORD value = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", name, &value))) return std::nullopt;
    return value;
  }

  TempDeviceRoot device_;
  std::shared_ptr<FakeConnectionManager> fake_;
  std::optional<ConnectionManager> manager_;
};

}  // namespace velora::testing
