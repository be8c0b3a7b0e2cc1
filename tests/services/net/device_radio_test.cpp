#include <gtest/gtest.h>

#include "platform/net/device_net_state.h"
#include "tests/services/net/connection_fixture.h"

namespace velora::testing {
namespace {

TEST_F(ConnectionTest, AConnectionOnTheDeviceHearsTheRadioChangeTheLink) {
  ConnectionManager manager;
  StatusLog log;
  boost::intrusive_ptr<IConnection> connection = manager.Connect();
  log.Follow(*connection);
  ASSERT_TRUE(PumpUntilHeard(log, 2));

  ASSERT_TRUE(net::WriteLinkState(net::LinkState::Suspended));
  ASSERT_TRUE(PumpUntilHeard(log, 3));
  ASSERT_TRUE(net::WriteLinkState(net::LinkState::Down));
  ASSERT_TRUE(PumpUntilHeard(log, 4));
  ASSERT_TRUE(net::WriteLinkState(net::LinkState::Up));
  ASSERT_TRUE(PumpUntilHeard(log, 5));
  EXPECT_EQ(log.heard,
            (std::vector{ConnectionStatus::Connecting,
                         ConnectionStatus::Connected,
                         ConnectionStatus::Suspended,
                         ConnectionStatus::Failed,
                         ConnectionStatus::Connected}));
}

}  // namespace
}  // namespace velora::testing
