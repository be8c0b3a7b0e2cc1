// The device's network state on a root that cannot be written: each write
// fails, leaves the registry's own error as the thread's last error for its
// caller to name, and changes nothing.
#include "platform/net/device_net_state.h"

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"

namespace device_net_state_test {
namespace {

struct StateWrite {
  const char* what;
  bool (*write)();
};

const StateWrite kStateWrites[] = {
    {"the link state", [] { return net::WriteLinkState(net::LinkState::Down); }},
    {"the proxy",
     [] {
       return net::WriteProxy(net::ProxyInfo{net::kProxyHttp, u"proxy.example:80"});
     }},
    {"the failing destinations", [] { return net::WriteFailingDestinations({"internet"}); }},
    {"the delay", [] { return net::WriteDelay(10); }},
    {"the links", [] { return net::WriteLinks({}); }},
};

using DeviceNetStateTest = velora::testing::DeviceTest;

TEST_F(DeviceNetStateTest, OnAReadOnlyRootEachWriteFailsWithTheRootsWriteProtection) {
  ASSERT_TRUE(net::WriteLinkState(net::LinkState::Up));
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ce::SetDeviceRoot(view.path());
  for (const StateWrite& write : kStateWrites) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(write.write()) << write.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT)) << write.what;
  }
  const net::DeviceNetState state = net::ReadDeviceNetState();
  EXPECT_EQ(state.link, net::LinkState::Up);
  EXPECT_FALSE(state.proxy);
  EXPECT_TRUE(state.failingDestinations.empty());
  EXPECT_EQ(state.delayMs, 0u);
  EXPECT_EQ(state.links.size(), 1u);
  ce::SetDeviceRoot(device_.path());
}

}  // namespace
}  // namespace device_net_state_test
