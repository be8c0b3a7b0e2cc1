#include <gtest/gtest.h>

#include "tests/services/net/connection_fixture.h"

namespace velora::testing {
namespace {

const net::ProxyInfo kPlatformProxy{net::kProxyHttp, u"proxy.example:8080"};

class ProxyTrialTest : public ConnectionTest {
 protected:
  // A connection whose reports have all arrived.
  boost::intrusive_ptr<IConnection> Connected() {
    StatusLog log;
    boost::intrusive_ptr<IConnection> connection = Manager().Connect();
    log.Follow(*connection);
    EXPECT_TRUE(PumpUntilHeard(log, 2));
    return connection;
  }
};

TEST_F(ProxyTrialTest, WithoutAPlatformProxyThereIsNoAlternatePath) {
  boost::intrusive_ptr<IConnection> connection = Connected();
  EXPECT_EQ(Manager().TryAlternatePath(connection), 0);
  EXPECT_FALSE(connection->GetProxy());
}

TEST_F(ProxyTrialTest, AStoredIgnoreStillFindsTheProxyAndTheTrialUsesIt) {
  fake_->SetProxy(kPlatformProxy);
  SetSetting(u"HTTP.IgnoreProxy", 1);
  boost::intrusive_ptr<IConnection> before = Connected();
  EXPECT_FALSE(before->GetProxy());
  EXPECT_EQ(Manager().TryAlternatePath(before), 1);
  // Connections of the trial try the opposite of the stored choice.
  boost::intrusive_ptr<IConnection> during = Connected();
  const zentrix::optional<Velora::string> proxy = during->GetProxy();
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy.value, Velora::string(u"proxy.example:8080"));
  // Those made before it keep the stored choice.
  EXPECT_FALSE(before->GetProxy());
}

struct TrialCase {
  const char* name;
  std::optional<DWORD> stored;  // "HTTP.IgnoreProxy" before the trial
  int completed;
  std::optional<DWORD> storedAfter;
  int alternateAfter;  // what TryAlternatePath answers from then on
};

void PrintTo(const TrialCase& c, std::ostream* out) { *out << c.name; }

class ProxyTrialResultTest : public ProxyTrialTest, public ::testing::WithParamInterface<TrialCase> {};

TEST_P(ProxyTrialResultTest, TheTrialsRequestDecidesWhatIsStoredAndAnsweredForEver) {
  const TrialCase& c = GetParam();
  fake_->SetProxy(kPlatformProxy);
  if (c.stored) SetSetting(u"HTTP.IgnoreProxy", *c.stored);
  boost::intrusive_ptr<IConnection> failed = Connected();
  ASSERT_EQ(Manager().TryAlternatePath(failed), 1);
  // While the trial runs, every failure may be submitted again.
  EXPECT_EQ(Manager().TryAlternatePath(failed), 1);
  boost::intrusive_ptr<IConnection> trial = Connected();
  Manager().ReportResult(trial, c.completed);
  EXPECT_EQ(Setting(u"HTTP.IgnoreProxy"), c.storedAfter);
  EXPECT_EQ(Manager().TryAlternatePath(failed), c.alternateAfter);
  // No new trial starts: a later result changes nothing stored.
  Manager().ReportResult(Connected(), c.completed == 1 ? 0 : 1);
  EXPECT_EQ(Setting(u"HTTP.IgnoreProxy"), c.storedAfter);
  EXPECT_EQ(Manager().TryAlternatePath(failed), c.alternateAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProxyTrialResultTest,
                         ::testing::Values(TrialCase{"CompletedWithoutProxyStoresIgnore", std::nullopt, 1, 1, 1},
                                           TrialCase{"CompletedWithProxyStoresUse", 1, 1, 0, 1},
                                           TrialCase{"FailedStoresNothing", std::nullopt, 0, std::nullopt, 0},
                                           TrialCase{"FailedKeepsTheStoredChoice", 1, 0, 1, 0}),
                         [](const ::testing::TestParamInfo<TrialCase>& info) { return info.param.name; });

TEST_F(ProxyTrialTest, AResultOfAConnectionMadeBeforeTheTrialDoesNotEndIt) {
  fake_->SetProxy(kPlatformProxy);
  boost::intrusive_ptr<IConnection> before = Connected();
  ASSERT_EQ(Manager().TryAlternatePath(before), 1);
  Manager().ReportResult(before, 0);
  // Still running: a failure may be submitted again, nothing was stored.
  EXPECT_EQ(Manager().TryAlternatePath(before), 1);
  EXPECT_EQ(Setting(u"HTTP.IgnoreProxy"), std::nullopt);
  Manager().ReportResult(Connected(), 1);
  EXPECT_EQ(Setting(u"HTTP.IgnoreProxy"), 1u);
}

}  // namespace
}  // namespace velora::testing
