/*
 * Checks how a connection manager treats the platform's proxy while it connects, using the
 * fixture's fake platform connection layer. Each table row sets a proxy type and server text, and
 * optionally the permanent store's AllowLocalHostProxy and the HTTP.OverrideFlags setting. It then
 * connects and reads back from the fake the flags of each attempt, the handles given back, and the
 * handle last asked for its proxy. A SOCKS proxy whose server text names the loopback host is
 * retried with other flags, and the second handle is kept, unless the store allows it; an HTTP
 * proxy never is. A second test scripts that retry to fail and checks that the next destination
 * gets the same pair of attempts.
 */
#include <gtest/gtest.h>

#include "platform/ce/text.h"
#include "platform/net/destinations.h"
#include "services/common/store/persistant_storage_provider.h"
#include "tests/services/net/connection_fixture.h"

namespace velora::testing {
namespace {

// Short names for the platform's three proxy types used in the table rows.
constexpr uint32_t kHttp = net::kProxyHttp;
constexpr uint32_t kSocks4 = net::kProxySocks4;
constexpr uint32_t kSocks5 = net::kProxySocks5;

struct ProxyCase {
  uint32_t type;
  const char16_t* server;
  bool allowLocalHost;                 // the permanent store's "AllowLocalHostProxy" 1
  std::optional<uint32_t> overridden;  // "HTTP.OverrideFlags"
  std::vector<uint32_t> flags;         // of each attempt
  net::ConnectionHandle kept;          // the fake hands out 100, 101 ...
};

// Prints a row's inputs so that a failing parameterised case names its proxy, host and settings
// rather than raw bytes.
void PrintTo(const ProxyCase& c, std::ostream* out) {
  *out << "type " << c.type << " server " << ce::Utf16ToUtf8(c.server) << " allow " << c.allowLocalHost << " override "
       << (c.overridden ? std::to_string(*c.overridden) : "none");
}

class LoopbackProxyTest : public ConnectionTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(LoopbackProxyTest, EachAttemptsFlagsAndTheKeptHandle) {
  const ProxyCase& c = GetParam();
  // The proxy the fake reports must be set before Connect, because the manager reads it while
  // connecting.
  fake_->SetProxy(net::ProxyInfo{c.type, c.server});
  // The allow flag lives in the permanent store, not among the settings SetSetting writes, and it
  // is written only when the row asks for it.
  if (c.allowLocalHost) {
    Velora::Services::PersistantStorageProvider permanent;
    ASSERT_TRUE(permanent.SetIntValue(u"AllowLocalHostProxy", 1));
  }
  if (c.overridden) SetSetting(u"HTTP.OverrideFlags", *c.overridden);

  StatusLog log;
  boost::intrusive_ptr<IConnection> connection = Manager().Connect();
  log.Follow(*connection);
  // Two status reports, the last being Connected, mean the connect, including any retry, has
  // finished, so the fake's list of attempts is complete.
  ASSERT_TRUE(PumpUntilHeard(log, 2));
  EXPECT_EQ(log.heard.back(), ConnectionStatus::Connected);

  std::vector<uint32_t> flags;
  // Every attempt, first or retry, goes to the internet destination; only the flags differ between
  // rows.
  for (const auto& attempt : fake_->Attempts()) {
    EXPECT_EQ(attempt.destination, net::kDestinationInternet);
    flags.push_back(attempt.flags);
  }
  EXPECT_EQ(flags, c.flags);
  // The first connection is given back before the retry; the kept one stays.
  const std::vector<net::ConnectionHandle> released = fake_->Released();
  // A row that keeps 101 made two attempts, so handle 100 must have been released; a row that
  // keeps 100 made one attempt and released nothing.
  EXPECT_EQ(released, c.kept == 101 ? std::vector<net::ConnectionHandle>{100} : std::vector<net::ConnectionHandle>{});
  // The kept handle is the one whose proxy the connection answers.
  EXPECT_TRUE(connection->GetProxy());
  // The fake's last proxy query must name the kept handle, so a retried connection asks 101 and
  // not the released 100.
  EXPECT_EQ(fake_->ProxyQueries().back(), c.kept);
}

// Expected flag lists: 13 for a first attempt and 1 for a retry; with HTTP.OverrideFlags set to 1,
// the first attempt uses 1 in place of 13.
const std::vector<uint32_t> kOnce = {13};
const std::vector<uint32_t> kRetried = {13, 1};
const std::vector<uint32_t> kOnceOverridden = {1};
const std::vector<uint32_t> kRetriedOverridden = {1, 1};

INSTANTIATE_TEST_SUITE_P(Table, LoopbackProxyTest,
                         ::testing::Values(
                             // An HTTP proxy stays whatever its host.
                             ProxyCase{kHttp, u"127.0.0.1:1080", false, std::nullopt, kOnce, 100},
                             ProxyCase{kHttp, u"localhost", false, std::nullopt, kOnce, 100},
                             ProxyCase{kHttp, u"proxy.example:8080", false, std::nullopt, kOnce, 100},
                             ProxyCase{kHttp, u"127.0.0.1:1080", true, std::nullopt, kOnce, 100},
                             ProxyCase{kHttp, u"localhost", true, std::nullopt, kOnce, 100},
                             ProxyCase{kHttp, u"proxy.example:8080", true, std::nullopt, kOnce, 100},
                             ProxyCase{kHttp, u"127.0.0.1:1080", false, 1, kOnceOverridden, 100},
                             ProxyCase{kHttp, u"localhost", false, 1, kOnceOverridden, 100},
                             ProxyCase{kHttp, u"proxy.example:8080", false, 1, kOnceOverridden, 100},
                             ProxyCase{kHttp, u"127.0.0.1:1080", true, 1, kOnceOverridden, 100},
                             ProxyCase{kHttp, u"localhost", true, 1, kOnceOverridden, 100},
                             ProxyCase{kHttp, u"proxy.example:8080", true, 1, kOnceOverridden, 100},
                             // A SOCKS proxy on the loopback host is retried for an HTTP proxy,
                             // unless the store allows it.
                             ProxyCase{kSocks4, u"127.0.0.1:1080", false, std::nullopt, kRetried, 101},
                             ProxyCase{kSocks4, u"localhost", false, std::nullopt, kRetried, 101},
                             ProxyCase{kSocks4, u"proxy.example:8080", false, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks4, u"127.0.0.1:1080", true, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks4, u"localhost", true, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks4, u"proxy.example:8080", true, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks4, u"127.0.0.1:1080", false, 1, kRetriedOverridden, 101},
                             ProxyCase{kSocks4, u"localhost", false, 1, kRetriedOverridden, 101},
                             ProxyCase{kSocks4, u"proxy.example:8080", false, 1, kOnceOverridden, 100},
                             ProxyCase{kSocks4, u"127.0.0.1:1080", true, 1, kOnceOverridden, 100},
                             ProxyCase{kSocks4, u"localhost", true, 1, kOnceOverridden, 100},
                             ProxyCase{kSocks4, u"proxy.example:8080", true, 1, kOnceOverridden, 100},
                             ProxyCase{kSocks5, u"127.0.0.1:1080", false, std::nullopt, kRetried, 101},
                             ProxyCase{kSocks5, u"localhost", false, std::nullopt, kRetried, 101},
                             ProxyCase{kSocks5, u"proxy.example:8080", false, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks5, u"127.0.0.1:1080", true, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks5, u"localhost", true, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks5, u"proxy.example:8080", true, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks5, u"127.0.0.1:1080", false, 1, kRetriedOverridden, 101},
                             ProxyCase{kSocks5, u"localhost", false, 1, kRetriedOverridden, 101},
                             ProxyCase{kSocks5, u"proxy.example:8080", false, 1, kOnceOverridden, 100},
                             ProxyCase{kSocks5, u"127.0.0.1:1080", true, 1, kOnceOverridden, 100},
                             ProxyCase{kSocks5, u"localhost", true, 1, kOnceOverridden, 100},
                             ProxyCase{kSocks5, u"proxy.example:8080", true, 1, kOnceOverridden, 100},
                             // The host test is a case-sensitive substring test.
                             ProxyCase{kSocks5, u"LOCALHOST", false, std::nullopt, kOnce, 100},
                             ProxyCase{kSocks5, u"notlocalhost.example", false, std::nullopt, kRetried, 101}));

// The fake scripts the internet destination's first attempt with a default outcome and its retry
// with a connection failure. The expected list shows that the manager then gives the corporate
// destination the same two attempts, 13 then 1.
TEST_F(ConnectionTest, AFailedLoopbackRetryMovesOnToTheNextDestination) {
  fake_->SetProxy(net::ProxyInfo{net::kProxySocks5, u"127.0.0.1:1080"});
  fake_->Script(
      net::kDestinationInternet,
      {FakeConnectionManager::Outcome{}, FakeConnectionManager::Outcome{false, net::kStatusConnectionFailed, false}});
  StatusLog log;
  boost::intrusive_ptr<IConnection> connection = Manager().Connect();
  log.Follow(*connection);
  // Waiting for the two reports means all four attempts have run before the fake's list is read.
  ASSERT_TRUE(PumpUntilHeard(log, 2));
  std::vector<std::pair<std::u16string, uint32_t>> attempts;
  for (const auto& attempt : fake_->Attempts()) attempts.emplace_back(attempt.destination, attempt.flags);
  EXPECT_EQ(attempts,
            (std::vector<std::pair<std::u16string, uint32_t>>{{net::kDestinationInternet, 13},
                                                              {net::kDestinationInternet, 1},
                                                              {net::kDestinationCorporate, 13},
                                                              {net::kDestinationCorporate, 1}}));
}

}  // namespace
}  // namespace velora::testing
