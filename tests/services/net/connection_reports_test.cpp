/*
 * Drives the connection manager against a fake platform whose connection attempts answer in the
 * order a test scripts for each destination. The search test connects, waits on a second thread
 * while the test's thread pumps UI messages, and checks the reports heard. It also checks each
 * attempt's destination, its parameters, and which handles were released. The other tests let
 * connections come up and then push later platform statuses through the fake. They check that each
 * reaches only its own connection and which status it becomes.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/net/destinations.h"
#include "tests/services/net/connection_fixture.h"

namespace velora::testing {
namespace {

using Outcome = FakeConnectionManager::Outcome;

// The default Outcome is the one the cases use for an attempt that connects.
const Outcome kConnects{};
const Outcome kFails{false, net::kStatusConnectionFailed, false};
// The platform hands out a connection that is not up.
const Outcome kSuspendedHandle{true, net::kStatusSuspended, true};
// Like kFails, except that the attempt hands out a handle, which must then be released.
const Outcome kFailsWithHandle{false, net::kStatusConnectionFailed, true};

// The outcomes scripted for each of the four destinations, the number of attempts expected, and
// the full sequence of reports expected.
struct SearchCase {
  const char* name;
  std::vector<Outcome> internet;
  std::vector<Outcome> corporate;
  std::vector<Outcome> wap;
  std::vector<Outcome> secureWap;
  size_t attempts;
  std::vector<ConnectionStatus::Value> heard;
};

// Makes gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class DestinationSearchTest : public ConnectionTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(DestinationSearchTest, ReportsAndWaitFollowTheFirstDestinationThatConnects) {
  const SearchCase& c = GetParam();
  fake_->Script(net::kDestinationInternet, c.internet);
  fake_->Script(net::kDestinationCorporate, c.corporate);
  fake_->Script(net::kDestinationWap, c.wap);
  fake_->Script(net::kDestinationSecureWap, c.secureWap);

  StatusLog log;
  boost::intrusive_ptr<IConnection> connection = Manager().Connect();
  log.Follow(*connection);
  // Wait blocks, so it runs on another thread while this thread pumps the UI messages that carry
  // the reports. Its answer must equal the last report heard.
  std::future<ConnectionStatus::Value> waited =
      std::async(std::launch::async, [connection] { return connection->Wait(); });
  ASSERT_TRUE(PumpUntilHeard(log, c.heard.size()));
  EXPECT_EQ(log.heard, c.heard);
  EXPECT_TRUE(log.allOnUiThread);
  EXPECT_EQ(waited.get(), c.heard.back());

  const auto attempts = fake_->Attempts();
  ASSERT_EQ(attempts.size(), c.attempts);
  std::vector<net::ConnectionHandle> unsuccessful;
  for (size_t i = 0; i < attempts.size(); ++i) {
    // Attempts go through the destinations in table order, so attempt i is for destination i.
    EXPECT_EQ(attempts[i].destination, net::kDestinations[i].identifier) << i;
    EXPECT_EQ(attempts[i].flags, 13u);
    EXPECT_EQ(attempts[i].priority, net::kPriorityUserInteractive);
    EXPECT_EQ(attempts[i].param, 1u);
    EXPECT_EQ(attempts[i].timeout, std::chrono::milliseconds(60000));
    // Every handle of an attempt that was not kept is released before the
    // next destination is tried.
    EXPECT_EQ(attempts[i].releasesBefore, unsuccessful.size()) << i;
    // Only the last attempt of a search that ends Connected keeps its handle. Every other attempt
    // that got a handle must have it released.
    const bool kept = c.heard.back() == ConnectionStatus::Connected && i + 1 == attempts.size();
    if (!kept && attempts[i].handle != net::kNoConnection) unsuccessful.push_back(attempts[i].handle);
  }
  EXPECT_EQ(fake_->Released(), unsuccessful);
}

const std::vector<ConnectionStatus::Value> kConnected = {ConnectionStatus::Connecting, ConnectionStatus::Connected};
const std::vector<ConnectionStatus::Value> kFailed = {ConnectionStatus::Failed};

// Worked case FailedHandleReleased: internet fails with handle H1, corporate is suspended with
// handle H2, and WAP connects. That makes 3 attempts, with releasesBefore of 0, 1 and 2, and
// Released equal to H1 then H2. A failed search reports only Failed, with no Connecting.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationSearchTest,
    ::testing::Values(
        SearchCase{"FirstConnects", {kConnects}, {}, {}, {}, 1, kConnected},
        SearchCase{"ThirdConnects", {kFails}, {kFails}, {kConnects}, {}, 3, kConnected},
        SearchCase{"SuspendedHandleReleased", {kSuspendedHandle}, {kConnects}, {}, {}, 2, kConnected},
        SearchCase{"FailedHandleReleased", {kFailsWithHandle}, {kSuspendedHandle}, {kConnects}, {}, 3, kConnected},
        SearchCase{"AllFail", {kFails}, {kFails}, {kFails}, {kFails}, 4, kFailed},
        SearchCase{"AllFailWithHandles",
                   {kFailsWithHandle},
                   {kSuspendedHandle},
                   {kFailsWithHandle},
                   {kSuspendedHandle},
                   4,
                   kFailed}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_F(ConnectionTest, TwoConnectionsHearOnlyTheirOwnReports) {
  StatusLog first;
  StatusLog second;
  boost::intrusive_ptr<IConnection> one = Manager().Connect();
  first.Follow(*one);
  boost::intrusive_ptr<IConnection> two = Manager().Connect();
  second.Follow(*two);
  ASSERT_TRUE(PumpUntil([&] { return first.heard.size() >= 2 && second.heard.size() >= 2; }));
  // The later notices are sent only once the fake reports its listener is in place, so none are
  // lost.
  ASSERT_TRUE(fake_->WaitForListener(true));

  // The link of the second connection changes: only it hears of it.
  fake_->Notify(2, net::kStatusSuspended);
  ASSERT_TRUE(PumpUntilHeard(second, 3));
  fake_->Notify(1, net::kStatusDisconnected);
  ASSERT_TRUE(PumpUntilHeard(first, 3));

  EXPECT_EQ(first.heard,
            (std::vector{ConnectionStatus::Connecting, ConnectionStatus::Connected, ConnectionStatus::Failed}));
  EXPECT_EQ(second.heard,
            (std::vector{ConnectionStatus::Connecting, ConnectionStatus::Connected, ConnectionStatus::Suspended}));
}

struct PlatformStatusCase {
  uint32_t platformStatus;
  // Empty when the status gives no report at all.
  std::optional<ConnectionStatus::Value> heard;  // none: the status says nothing
};

void PrintTo(const PlatformStatusCase& c, std::ostream* out) { *out << "status " << c.platformStatus; }

class PlatformStatusTest : public ConnectionTest, public ::testing::WithParamInterface<PlatformStatusCase> {};

TEST_P(PlatformStatusTest, ALaterPlatformStatusReachesTheConnectionAsItsStatus) {
  StatusLog log;
  boost::intrusive_ptr<IConnection> connection = Manager().Connect();
  log.Follow(*connection);
  ASSERT_TRUE(PumpUntilHeard(log, 2));
  ASSERT_TRUE(fake_->WaitForListener(true));

  // The status under test is followed by a suspension. Once the suspension is heard, the tested
  // status has either been delivered or been dropped.
  fake_->Notify(1, GetParam().platformStatus);
  // A suspension as sentinel: every report before it has been delivered
  // once it is heard.
  fake_->Notify(1, net::kStatusSuspended);
  // Connecting and Connected come first, then the tested status if it gives one, then Suspended.
  const size_t expected = GetParam().heard ? 4 : 3;
  ASSERT_TRUE(PumpUntilHeard(log, expected));
  // The first two reports, Connecting and Connected, are skipped, so only what the notices caused
  // is compared.
  std::vector<ConnectionStatus::Value> later(log.heard.begin() + 2, log.heard.end());
  std::vector<ConnectionStatus::Value> wanted;
  if (GetParam().heard) wanted.push_back(*GetParam().heard);
  wanted.push_back(ConnectionStatus::Suspended);
  EXPECT_EQ(later, wanted);
}

// Each platform status maps to the report shown, and 0x00 and 0x100 give no report at all.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PlatformStatusTest,
    ::testing::Values(
        PlatformStatusCase{0x10, ConnectionStatus::Connected}, PlatformStatusCase{0x11, ConnectionStatus::Suspended},
        PlatformStatusCase{0x25, ConnectionStatus::Suspended}, PlatformStatusCase{0x26, ConnectionStatus::Suspended},
        PlatformStatusCase{0x20, ConnectionStatus::Failed}, PlatformStatusCase{0x21, ConnectionStatus::Failed},
        PlatformStatusCase{0x01, ConnectionStatus::Failed}, PlatformStatusCase{0x80, ConnectionStatus::Failed},
        PlatformStatusCase{0x40, ConnectionStatus::Connecting}, PlatformStatusCase{0x00, std::nullopt},
        PlatformStatusCase{0x50, ConnectionStatus::Connecting}, PlatformStatusCase{0x100, std::nullopt}));

}  // namespace
}  // namespace velora::testing
