/*
 * Tests DeviceConnectionManager against device state that each test writes first: link state,
 * failing destinations, proxy and delay. EstablishSync returns ok, a status and a handle that
 * follow this state. Each attempt or release adds a tab-separated line to the net log: destination
 * name, the first EstablishSync argument, and the outcome. A held handle answers QueryProxy until
 * it is released, and a status listener hears link changes only for held connections. The last
 * suite parses proxy text into ProxyInfo and writes it back.
 */
#include "platform/net/device_connection_manager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/net/destinations.h"
#include "platform/net/net_log.h"
#include "tests/support/device_fixture.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {
namespace {

using net::LinkState;

struct AttemptCase {
  const char* name;
  LinkState link;
  // Destination names that the device reports as failing. An attempt to a destination not in this
  // list still succeeds.
  std::vector<std::string> failing;
  const char16_t* destination;
  bool ok;
  uint32_t status;
  std::string logLine;
};

// Makes gtest name only the case in its messages.
void PrintTo(const AttemptCase& c, std::ostream* out) { *out << c.name; }

class DeviceAttemptTest : public DeviceTest, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(DeviceAttemptTest, AnAttemptFollowsTheDevicesNetworkAndIsLogged) {
  const AttemptCase& c = GetParam();
  ASSERT_TRUE(net::WriteLinkState(c.link));
  ASSERT_TRUE(net::WriteFailingDestinations(c.failing));
  net::DeviceConnectionManager manager;
  const net::EstablishResult result =
      manager.EstablishSync(13, c.destination, net::kPriorityUserInteractive, 7, std::chrono::seconds(60));
  EXPECT_EQ(result.ok, c.ok);
  EXPECT_EQ(result.status, c.status);
  // A handle other than kNoConnection is given exactly when the attempt succeeds.
  EXPECT_EQ(result.handle != net::kNoConnection, c.ok);
  EXPECT_EQ(net::ReadNetLog(), std::vector<std::string>{c.logLine});
}

// Up and Suspended links both succeed, with statuses 0x10 and 0x11. A down link, a destination
// listed as failing, or an unknown identifier fails with 0x21, and the unknown identifier is
// logged as "unknown".
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceAttemptTest,
    ::testing::Values(
        AttemptCase{"Up", LinkState::Up, {}, net::kDestinationInternet, true, 0x10, "internet\t13\tok"},
        AttemptCase{"UpSecureWap", LinkState::Up, {}, net::kDestinationSecureWap, true, 0x10, "securewap\t13\tok"},
        AttemptCase{"Suspended", LinkState::Suspended, {}, net::kDestinationWap, true, 0x11, "wap\t13\tok"},
        AttemptCase{"Down", LinkState::Down, {}, net::kDestinationInternet, false, 0x21, "internet\t13\tfailed"},
        AttemptCase{"FailingOne",
                    LinkState::Up,
                    {"corporate"},
                    net::kDestinationCorporate,
                    false,
                    0x21,
                    "corporate\t13\tfailed"},
        AttemptCase{
            "FailingAnother", LinkState::Up, {"corporate"}, net::kDestinationInternet, true, 0x10, "internet\t13\tok"},
        AttemptCase{"UnknownDestination",
                    LinkState::Up,
                    {},
                    u"{00000000-0000-0000-0000-000000000000}",
                    false,
                    0x21,
                    "unknown\t13\tfailed"}),
    [](const ::testing::TestParamInfo<AttemptCase>& info) { return info.param.name; });

TEST_F(DeviceTest, AHeldConnectionAnswersTheDevicesProxyUntilReleased) {
  ASSERT_TRUE(net::WriteProxy(net::ProxyInfo{net::kProxySocks5, u"127.0.0.1:1080"}));
  net::DeviceConnectionManager manager;
  const net::EstablishResult result =
      manager.EstablishSync(1, net::kDestinationInternet, net::kPriorityUserInteractive, 1, std::chrono::seconds(60));
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(manager.QueryProxy(result.handle), (net::ProxyInfo{net::kProxySocks5, u"127.0.0.1:1080"}));
  // After Release, QueryProxy answers nullopt and a "released" line is logged.
  manager.Release(result.handle);
  EXPECT_EQ(manager.QueryProxy(result.handle), std::nullopt);
  // A second release of the same handle is not logged again.
  manager.Release(result.handle);
  EXPECT_EQ(net::ReadNetLog(), (std::vector<std::string>{"internet\t1\tok", "internet\t1\treleased"}));
}

TEST_F(DeviceTest, WithoutAProxyAHeldConnectionHasNone) {
  ASSERT_TRUE(net::WriteProxy(std::nullopt));
  net::DeviceConnectionManager manager;
  const net::EstablishResult result =
      manager.EstablishSync(13, net::kDestinationInternet, net::kPriorityUserInteractive, 1, std::chrono::seconds(60));
  EXPECT_EQ(manager.QueryProxy(result.handle), std::nullopt);
}

TEST_F(DeviceTest, ADelayLongerThanTheTimeoutFails) {
  // A delay of 200 against a 50 ms timeout makes the attempt fail.
  ASSERT_TRUE(net::WriteDelay(200));
  net::DeviceConnectionManager manager;
  const net::EstablishResult result = manager.EstablishSync(
      13, net::kDestinationInternet, net::kPriorityUserInteractive, 1, std::chrono::milliseconds(50));
  EXPECT_FALSE(result.ok);
}

// What the listener heard: (param, status) in order.
class Heard {
 public:
  // Appends each report under the mutex and wakes WaitFor, because reports can arrive while the
  // test is waiting.
  net::StatusListener Listener() {
    return [this](uint32_t param, uint32_t status) {
      std::lock_guard lock(mutex_);
      reports_.emplace_back(param, status);
      changed_.notify_all();
    };
  }
  std::vector<std::pair<uint32_t, uint32_t>> WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    // Returns when count reports have arrived or the deadline passes. A missing report therefore
    // shows as a short vector instead of a hang.
    changed_.wait_for(lock, TestDeadline(), [&] { return reports_.size() >= count; });
    return reports_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<uint32_t, uint32_t>> reports_;
};

TEST_F(DeviceTest, LinkChangesReachTheHeldConnectionsOnly) {
  net::DeviceConnectionManager manager;
  Heard heard;
  manager.SetStatusListener(heard.Listener());
  const auto held =
      manager.EstablishSync(13, net::kDestinationInternet, net::kPriorityUserInteractive, 5, std::chrono::seconds(60));
  const auto released =
      manager.EstablishSync(13, net::kDestinationInternet, net::kPriorityUserInteractive, 6, std::chrono::seconds(60));
  // The released connection, with param 6, must hear nothing, and the held connection, with param
  // 5, hears each change.
  manager.Release(released.handle);
  ASSERT_TRUE(held.ok);

  // A write of another value of the key is no change of the link.
  ASSERT_TRUE(net::WriteDelay(0));
  ASSERT_TRUE(net::WriteLinkState(LinkState::Suspended));
  ASSERT_TRUE(net::WriteLinkState(LinkState::Down));
  // Down written twice is reported once, so four writes give three reports: 0x11, 0x20, 0x10.
  ASSERT_TRUE(net::WriteLinkState(LinkState::Down));
  ASSERT_TRUE(net::WriteLinkState(LinkState::Up));
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{5, 0x11}, {5, 0x20}, {5, 0x10}};
  EXPECT_EQ(heard.WaitFor(3), expected);
}

struct ProxyTextCase {
  std::string text;
  // An outer nullopt means the text is rejected, and an inner nullopt means it parses to no proxy,
  // as "none" does.
  std::optional<std::optional<net::ProxyInfo>> parsed;
};

void PrintTo(const ProxyTextCase& c, std::ostream* out) { *out << "\"" << c.text << "\""; }

class ProxyTextTest : public ::testing::TestWithParam<ProxyTextCase> {};

TEST_P(ProxyTextTest, ParsesAndWritesBack) {
  EXPECT_EQ(net::ParseProxyText(GetParam().text), GetParam().parsed);
  // Every accepted text must be written back as the same text.
  if (GetParam().parsed) {
    EXPECT_EQ(net::ProxyText(*GetParam().parsed), GetParam().text);
  }
}

// Rejected texts are an unknown scheme, a scheme with no host, extra words, and empty text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProxyTextTest,
    ::testing::Values(ProxyTextCase{"none", std::optional<net::ProxyInfo>()},
                      ProxyTextCase{"http proxy:8080", std::optional(net::ProxyInfo{net::kProxyHttp, u"proxy:8080"})},
                      ProxyTextCase{"socks4 127.0.0.1:1080",
                                    std::optional(net::ProxyInfo{net::kProxySocks4, u"127.0.0.1:1080"})},
                      ProxyTextCase{"socks5 localhost", std::optional(net::ProxyInfo{net::kProxySocks5, u"localhost"})},
                      ProxyTextCase{"socks6 localhost", std::nullopt}, ProxyTextCase{"http", std::nullopt},
                      ProxyTextCase{"http a b", std::nullopt}, ProxyTextCase{"", std::nullopt}));

}  // namespace
}  // namespace velora::testing
