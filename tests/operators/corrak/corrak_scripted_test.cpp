// The bootstrap HTTP client on the scripted transport: what it asks of the
// transport for a time-out, the alternate path and its own end.
#include <gtest/gtest.h>

#include <sstream>

#include "operators/corrak/corrak_http_client.h"
#include "tests/services/net/http/scripted_connections.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/net/fake_http_transport.h"

namespace velora::testing {
namespace {

namespace HTTP = Velora::Services::HTTP;
namespace CorrakStatus = HTTP::CorrakHTTPStatus;

// Each callback's request id and status, in the order they arrived.
struct Heard {
  std::vector<HTTP::RequestID> ids;
  std::vector<CorrakStatus::Value> statuses;
  bool Ended() const {
    return !statuses.empty() && (statuses.back() == CorrakStatus::Completed || statuses.back() == CorrakStatus::Failed);
  }
};

// Runs the client on a scripted transport, with `ScriptedConnections` counting into `counts_`,
// under the test's UI dispatcher.
class CorrakScriptedTest : public UiDispatcherTest {
 protected:
  void TearDown() override {
    // The client holds `transport_` and `counts_`. It is released before the dispatcher's
    // teardown, while those members still exist.
    client_.reset();
    UiDispatcherTest::TearDown();
  }

  HTTP::CCorrakHTTPClient& Client() {
    // Built on first use, so a test can script `transport_` before any request exists.
    if (!client_) client_ = new HTTP::CCorrakHTTPClient(transport_, std::make_unique<ScriptedConnections>(counts_));
    return *client_;
  }

  HTTP::RequestID Submit(const std::string& url, int32_t timeoutMs, Heard& heard) {
    HTTP::RequestInfo info;
    // The URL text is taken as UTF-8.
    info.url = zentrix::WebURL(Velora::string::__UTF8ToBString(url.c_str()));
    // An empty headers callback is passed: only statuses are recorded.
    return Client().SubmitRequest(
        timeoutMs,
        info,
        [&heard](HTTP::RequestID id, CorrakStatus::Value status, boost::shared_array<char>, uint32_t) {
          heard.ids.push_back(id);
          heard.statuses.push_back(status);
        },
        {},
        std::make_shared<std::ostringstream>());
  }

  ConnectionCounts counts_;
  FakeHttpTransport transport_;
  boost::intrusive_ptr<HTTP::CCorrakHTTPClient> client_;
};

struct TimeoutCase {
  const char* name;
  int32_t timeoutMs;
  uint32_t set;  // what the transport was given; 0 when nothing
};

void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << c.name; }

class CorrakTimeoutTest : public CorrakScriptedTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(CorrakTimeoutTest, OnlyATimeOutThatIsNotNegativeIsSet) {
  // The script is keyed with the explicit port 80, though the request omits it. The transport is
  // asked for the address with its default port filled in.
  transport_.Script("http://bootstrap.example:80/x", FakeHttpTransport::Response{0, 200, {}, "ok", 576});
  Heard heard;
  Submit("http://bootstrap.example/x", GetParam().timeoutMs, heard);
  ASSERT_TRUE(PumpUntil([&] { return heard.Ended(); }));
  ASSERT_EQ(transport_.SentRequests().size(), 1u);
  // A negative time-out reaches the transport as 0; any other value goes through as given.
  EXPECT_EQ(transport_.SentRequests()[0].receiveTimeoutMs, GetParam().set);
}

// `answerDeadlineMs` is handed to the transport unchanged, separate from the receive time-out.
TEST_F(CorrakScriptedTest, TheAnswersDeadlineGoesToTheTransport) {
  transport_.Script("http://bootstrap.example:80/x", FakeHttpTransport::Response{0, 200, {}, "ok", 576});
  HTTP::RequestInfo info;
  info.url = zentrix::WebURL(u"http://bootstrap.example/x");
  info.answerDeadlineMs = 4321;
  Heard heard;
  Client().SubmitRequest(
      -1,
      info,
      [&heard](HTTP::RequestID id, CorrakStatus::Value status, boost::shared_array<char>, uint32_t) {
        heard.ids.push_back(id);
        heard.statuses.push_back(status);
      },
      {},
      std::make_shared<std::ostringstream>());
  ASSERT_TRUE(PumpUntil([&] { return heard.Ended(); }));
  ASSERT_EQ(transport_.SentRequests().size(), 1u);
  EXPECT_EQ(transport_.SentRequests()[0].answerDeadlineMs, 4321u);
}

// Both -1 and -7 give 0, and 200 gives 200.
INSTANTIATE_TEST_SUITE_P(Timeouts, CorrakTimeoutTest,
                         ::testing::Values(TimeoutCase{"None", -1, 0}, TimeoutCase{"OtherNegative", -7, 0},
                                           TimeoutCase{"Given", 200, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// No script exists for this address, so the client's first attempt cannot connect.
TEST_F(CorrakScriptedTest, CannotConnectGoesOnceMoreOnTheAlternatePathUnderItsNumber) {
  Heard heard;
  const HTTP::RequestID id = Submit("http://unreachable.example:8080/x", 30000, heard);
  ASSERT_TRUE(PumpUntil([&] { return heard.Ended(); }));
  EXPECT_EQ(heard.statuses.back(), CorrakStatus::Failed);
  EXPECT_EQ(std::ranges::count(heard.statuses, CorrakStatus::Failed), 1);
  // The first attempt used the caller's 30000 ms; the retry used the client's own alternate
  // time-out. The caller hears a single `Failed`, and every report carries the id it was given.
  EXPECT_EQ(counts_.alternateOffers, 1);
  const std::vector<FakeHttpTransport::Sent> sent = transport_.SentRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].receiveTimeoutMs, 30000u);
  EXPECT_EQ(sent[1].receiveTimeoutMs, static_cast<uint32_t>(HTTP::CCorrakHTTPClient::kAlternateTimeoutMs));
  for (const HTTP::RequestID each : heard.ids) EXPECT_EQ(each, id);
}

// Each 100000-byte body arrives in 16-byte pieces, so both requests are still reading when the
// client goes.
TEST_F(CorrakScriptedTest, GoingAwayClosesEveryRequestWithoutTellingAnyone) {
  // Long bodies in small pieces: both requests are still reading.
  for (const char* url : {"http://one.example:80/x", "http://two.example:80/x"}) {
    transport_.Script(url, FakeHttpTransport::Response{0, 200, {}, std::string(100000, 'x'), 16});
  }
  Heard one, two;
  Submit("http://one.example/x", -1, one);
  Submit("http://two.example/x", -1, two);
  ASSERT_TRUE(PumpUntil([&] {
    return std::ranges::count(one.statuses, CorrakStatus::ReceivingResponse) > 0 &&
           std::ranges::count(two.statuses, CorrakStatus::ReceivingResponse) > 0;
  }));
  const size_t heardOne = one.statuses.size();
  const size_t heardTwo = two.statuses.size();
  // Dropping the fixture's reference ends the client here. Every transport handle must be closed
  // at once.
  client_.reset();
  EXPECT_EQ(transport_.OpenHandles(), 0u);
  // Draining waiting messages would deliver any late report. The counts staying put shows none was
  // sent.
  PumpWaiting();
  EXPECT_EQ(one.statuses.size(), heardOne);
  EXPECT_EQ(two.statuses.size(), heardTwo);
}

}  // namespace
}  // namespace velora::testing
