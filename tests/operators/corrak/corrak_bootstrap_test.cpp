// The bootstrap object on its own: how the client's reports become the
// script's status and events, and its three questions around the exchange.
#include "operators/corrak/corrak_bootstrap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/net/destinations.h"
#include "platform/net/device_connection_manager.h"
#include "platform/net/device_net_state.h"
#include "tests/services/net/http/scripted_connections.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/net/fake_connection_manager.h"
#include "tests/support/net/fake_http_transport.h"

namespace velora::testing {
namespace {

namespace HTTP = Velora::Services::HTTP;
namespace ClientStatus = HTTP::CorrakHTTPStatus;
namespace BootstrapStatus = Velora::Services::CorrakBootstrap::CorrakBootstrapStatus;
using Velora::Services::CorrakBootstrap::CCorrakBootstrap;

// A client that keeps the callbacks it is given, for the test to call.
class CapturingClient : public HTTP::CCorrakHTTPClient {
 public:
  // Built on the fake transport, with connections scripted against the test's counts.
  CapturingClient(net::HttpTransport& transport, ConnectionCounts& counts)
      : CCorrakHTTPClient(transport, std::make_unique<ScriptedConnections>(counts)) {}

  // Records each request's time-out and info, and keeps only the latest request's callbacks. Ids
  // count up from 41, so a bootstrap's first request is 41 and its second is 42.
  HTTP::RequestID SubmitRequest(int32_t receiveTimeoutMs, const HTTP::RequestInfo& info, StatusCallback status,
                                HeadersCallback headers, std::shared_ptr<std::ostream>) override {
    timeouts.push_back(receiveTimeoutMs);
    infos.push_back(info);
    statusCallback = std::move(status);
    headersCallback = std::move(headers);
    return ++lastId;
  }
  // Only records the id; nothing is reported back for a cancelled request.
  void CancelRequest(HTTP::RequestID id) override { cancelled.push_back(id); }

  HTTP::RequestID lastId = 40;
  std::vector<int32_t> timeouts;
  std::vector<HTTP::RequestInfo> infos;
  std::vector<HTTP::RequestID> cancelled;
  StatusCallback statusCallback;
  HeadersCallback headersCallback;
};

struct Heard {
  std::vector<BootstrapStatus::Value> statuses;
  std::vector<std::string> completions;

  void Status(BootstrapStatus::Value status) { statuses.push_back(status); }
  void Completion(Velora::string text) { completions.push_back(ce::Utf16ToUtf8(text.view())); }
};

class BootstrapTest : public UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    // client_ is an intrusive pointer and takes its reference from this new.
    client_ = new CapturingClient(transport_, counts_);
  }
  void TearDown() override {
    // The bootstrap is destroyed before the client, so it can still cancel its running request
    // there.
    bootstrap_.reset();
    client_.reset();
    UiDispatcherTest::TearDown();
  }

  CCorrakBootstrap& Bootstrap(
      std::shared_ptr<net::ConnectionManagerApi> connections = std::make_shared<FakeConnectionManager>()) {
    // Each call replaces the previous bootstrap, destroying it.
    bootstrap_ = std::make_unique<CCorrakBootstrap>(client_, std::move(connections));
    bootstrap_->OnStatus.Connect(&heard_, &Heard::Status);
    bootstrap_->OnCompletion.Connect(&heard_, &Heard::Completion);
    return *bootstrap_;
  }

  TempDeviceRoot device_;
  ConnectionCounts counts_;
  FakeHttpTransport transport_;
  boost::intrusive_ptr<CapturingClient> client_;
  std::unique_ptr<CCorrakBootstrap> bootstrap_;
  Heard heard_;
};

// One report of the client: a status with optional text, or a response's
// status code.
struct Report {
  ClientStatus::Value status = ClientStatus::Prewaiting;
  std::optional<std::string> text;  // the status information, as UTF-16 with its zero
  uint16_t statusCode = 0;          // a headers report when not 0
  int idOffset = 0;                 // from the current request's id
};

Report Step(ClientStatus::Value status) { return Report{status, std::nullopt, 0, 0}; }
Report WithText(ClientStatus::Value status, std::string text) { return Report{status, std::move(text), 0, 0}; }
// The status field is not used here, because such reports go through the headers callback.
Report Headers(uint16_t statusCode) { return Report{ClientStatus::Prewaiting, std::nullopt, statusCode, 0}; }
// An offset of -1 sends the report with the id of the exchange that the second Start cancelled.
Report OfAnother(ClientStatus::Value status) { return Report{status, std::nullopt, 0, -1}; }

struct ReportsCase {
  const char* name;
  std::vector<Report> reports;
  std::vector<BootstrapStatus::Value> fired;
  std::vector<std::string> completions;
  BootstrapStatus::Value last;
};

void PrintTo(const ReportsCase& c, std::ostream* out) { *out << c.name; }

class BootstrapReportsTest : public BootstrapTest, public ::testing::WithParamInterface<ReportsCase> {};

TEST_P(BootstrapReportsTest, ReportsBecomeTheStatusAndEventsTheScriptSees) {
  const ReportsCase& c = GetParam();
  CCorrakBootstrap& bootstrap = Bootstrap();
  // An earlier exchange, so that reports of another request have an id.
  bootstrap.Start(u"http://provision.example/a");
  // The two Starts give requests 41 and 42. Request 42 is current, and reports with offset -1
  // carry the cancelled 41.
  bootstrap.Start(u"http://provision.example/b");
  const HTTP::RequestID current = client_->lastId;
  for (const Report& report : c.reports) {
    const HTTP::RequestID id = current + report.idOffset;
    if (report.statusCode != 0) {
      HTTP::ResponseHeaders headers;
      headers.statusCode = report.statusCode;
      // A headers report carries no status; the loop moves on to the next report.
      client_->headersCallback(id, headers);
      continue;
    }
    boost::shared_array<char> data;
    uint32_t length = 0;
    if (report.text) {
      const std::u16string wide = ce::Utf8ToUtf16(*report.text) + u'\0';
      length = static_cast<uint32_t>(wide.size() * sizeof(char16_t));
      data.reset(new char[length]);
      std::memcpy(data.get(), wide.data(), length);
    }
    client_->statusCallback(id, report.status, data, length);
  }
  EXPECT_EQ(heard_.statuses, c.fired);
  EXPECT_EQ(heard_.completions, c.completions);
  EXPECT_EQ(bootstrap.GetStatus(), c.last);
}

using S = BootstrapStatus::Value;
// In Welcomed, WaitingForConnection fires Idle and each later step fires its own status, while
// Completed fires nothing and is announced as Closed. A 404 fires Error, which stays the status
// after the later Completed. After a redirect with an address, each hop's address is announced and
// later reports fire nothing. A redirect without an address changes nothing. The raw client value
// 2 fires Unknown, and all reports of the cancelled request are ignored.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, BootstrapReportsTest,
    ::testing::Values(
        ReportsCase{"Welcomed",
                    {Step(ClientStatus::WaitingForConnection),
                     Step(ClientStatus::ConnectingToServer),
                     Step(ClientStatus::ConnectedToServer),
                     Step(ClientStatus::SendingRequest),
                     Step(ClientStatus::ReceivingResponse),
                     Headers(200),
                     Step(ClientStatus::Completed)},
                    {S::Idle, S::Connecting, S::Connected, S::SendingRequest, S::ReceiveResponse},
                    {"Closed"},
                    S::Completed},
        ReportsCase{"NotFoundStaysAnError",
                    {Step(ClientStatus::ReceivingResponse), Headers(404), Step(ClientStatus::Completed)},
                    {S::ReceiveResponse, S::Error},
                    {"Closed"},
                    S::Error},
        ReportsCase{"Failed",
                    {Step(ClientStatus::SendingRequest), Step(ClientStatus::Failed)},
                    {S::SendingRequest, S::Error},
                    {},
                    S::Error},
        ReportsCase{"Cancelled", {Step(ClientStatus::Cancelled)}, {S::Closed}, {}, S::Closed},
        ReportsCase{"ANumberWithoutAName", {Step(static_cast<ClientStatus::Value>(2))}, {S::Unknown}, {}, S::Unknown},
        ReportsCase{"RedirectedThenSilent",
                    {Step(ClientStatus::SendingRequest),
                     WithText(ClientStatus::Redirected, "http://next.example/x"),
                     Step(ClientStatus::ReceivingResponse),
                     Headers(404),
                     Step(ClientStatus::Completed)},
                    {S::SendingRequest},
                    {"http://next.example/x"},
                    S::Completed},
        ReportsCase{"EachHopOfARedirect",
                    {WithText(ClientStatus::Redirected, "http://one.example/"),
                     WithText(ClientStatus::Redirected, "http://two.example/"),
                     Step(ClientStatus::Completed)},
                    {},
                    {"http://one.example/", "http://two.example/"},
                    S::Completed},
        ReportsCase{"ARedirectWithoutAnAddress",
                    {Step(ClientStatus::Redirected), Step(ClientStatus::SendingRequest)},
                    {S::SendingRequest},
                    {},
                    S::SendingRequest},
        ReportsCase{"AnotherRequestsReports",
                    {OfAnother(ClientStatus::ConnectingToServer),
                     OfAnother(ClientStatus::Failed),
                     OfAnother(ClientStatus::Completed)},
                    {},
                    {},
                    S::Idle}),
    [](const auto& info) { return std::string(info.param.name); });

// Both requests are POSTs with the same user agent and exactly two extra headers: Content-Type
// first, then a Content-Length matching that request's body. Both take the 1500 ms time-out.
TEST_F(BootstrapTest, StartPostsTheFormWithTwoHeadersSetAfreshEachTime) {
  CCorrakBootstrap& bootstrap = Bootstrap();
  bootstrap.SetTimeout(1500);
  bootstrap.Start(u"http://provision.example/a");
  bootstrap.Start(u"http://provision.example/b");
  ASSERT_EQ(client_->infos.size(), 2u);
  for (const HTTP::RequestInfo& info : client_->infos) {
    EXPECT_EQ(info.verb, HTTP::RequestInfo::Post);
    EXPECT_EQ(info.userAgent.view(), u"Mozilla/4.0");
    ASSERT_EQ(info.extraHeaders.size(), 2u);
    EXPECT_EQ(info.extraHeaders[0].view(), u"Content-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(info.extraHeaders[1].view(), u"Content-Length: " + ce::Utf8ToUtf16(std::to_string(info.body.length())));
  }
  EXPECT_EQ(client_->timeouts, (std::vector<int32_t>{1500, 1500}));
  // The second Start stopped the first exchange.
  EXPECT_EQ(client_->cancelled, std::vector<HTTP::RequestID>{41});
}

// A server that trickles is never silent for the time-out: the whole answer
// has a deadline of its own, which never cuts short a wait the script set.
TEST_F(BootstrapTest, TheExchangeHasADeadlineForItsWholeAnswer) {
  const struct {
    int32_t timeoutMs;
    uint32_t deadlineMs;
  } cases[] = {{-1, 120000}, {1500, 120000}, {60000, 120000}, {90000, 180000}, {INT32_MAX, 4294967294u}};
  CCorrakBootstrap& bootstrap = Bootstrap();
  for (const auto& c : cases) {
    bootstrap.SetTimeout(c.timeoutMs);
    bootstrap.Start(u"http://provision.example/a");
    ASSERT_FALSE(client_->infos.empty());
    EXPECT_EQ(client_->infos.back().answerDeadlineMs, c.deadlineMs) << c.timeoutMs;
  }
}

TEST_F(BootstrapTest, GoingAwayCancelsTheRunningExchangeWhoseCallbacksPointAtIt) {
  CCorrakBootstrap& bootstrap = Bootstrap();
  bootstrap.Start(u"http://provision.example/a");
  const HTTP::RequestID current = client_->lastId;
  // Destroying the bootstrap cancels its request, because the callbacks the client holds point at
  // the object being destroyed.
  bootstrap_.reset();
  EXPECT_EQ(client_->cancelled, std::vector<HTTP::RequestID>{current});
}

struct LinksCase {
  const char* name;
  const char* links;  // as velora-device net links takes them
  bool online;
};

void PrintTo(const LinksCase& c, std::ostream* out) { *out << c.name; }

class BootstrapLinksTest : public BootstrapTest, public ::testing::WithParamInterface<LinksCase> {};

TEST_P(BootstrapLinksTest, OnlyALinkOtherThanTheCellularOneWithAnAddressIsOnline) {
  // The links text is parsed and written as the device's link state, which DeviceConnectionManager
  // then reads.
  const std::optional<std::vector<net::LinkStatus>> links = net::ParseLinksText(GetParam().links);
  ASSERT_TRUE(links.has_value());
  ASSERT_TRUE(net::WriteLinks(*links));
  EXPECT_EQ(Bootstrap(std::make_shared<net::DeviceConnectionManager>()).IsOnline(), GetParam().online);
}

// A cellular link alone, a card without an address, or no link at all is offline. A card beside
// cellular, or a Bluetooth, modem or desktop link, is online.
INSTANTIATE_TEST_SUITE_P(Links, BootstrapLinksTest,
                         ::testing::Values(LinksCase{"CellularOnly", "cellular", false},
                                           LinksCase{"CellularAndCard", "cellular nic", true},
                                           LinksCase{"CardWithoutAddress", "nic:noip", false},
                                           LinksCase{"Bluetooth", "bluetooth", true}, LinksCase{"Modem", "modem", true},
                                           LinksCase{"Desktop", "desktop", true}, LinksCase{"None", "none", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootstrapTest, AFailingLinkQueryIsNotOnline) {
  auto connections = std::make_shared<FakeConnectionManager>();
  // With no link list to return, the query fails and IsOnline answers false.
  connections->SetLinks(std::nullopt);
  EXPECT_FALSE(Bootstrap(connections).IsOnline());
}

struct AgeCase {
  const char* name;
  std::optional<int> minutesAgo;  // none: no such file
  bool updated;
};

void PrintTo(const AgeCase& c, std::ostream* out) { *out << c.name; }

class BootstrapAgeTest : public BootstrapTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(BootstrapAgeTest, AFileIsUpdatedWhenWrittenMoreThanAnHourAgo) {
  // The phone's clock, on a whole second, and the file's write that far back.
  constexpr FILETIME kNow = 133'000'000'000'000'000ull;
  ce::FakeClock clock(0, kNow);
  const std::u16string path = u"\\Windows\\profile.xml";
  if (const std::optional<int> minutes = GetParam().minutesAgo) {
    const std::filesystem::path host = *ce::MapPath(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "profile";
    // kNow counts 100 ns FILETIME ticks since 1601. Subtracting the ticks up to 1970 and dividing
    // by ten million gives Unix seconds, and the case's minutes are then taken off that time.
    const auto written = std::chrono::sys_seconds(std::chrono::seconds((kNow - 116444736000000000ull) / 10'000'000)) -
                         std::chrono::minutes(*minutes);
    std::filesystem::last_write_time(host, std::chrono::file_clock::from_sys(written));
  }
  EXPECT_EQ(Bootstrap().IsUpdated(Velora::string(path.c_str())), GetParam().updated);
}

// An hour is not enough: 61 minutes counts as updated, exactly 60 does not, and a missing file is
// never updated.
INSTANTIATE_TEST_SUITE_P(Ages, BootstrapAgeTest,
                         ::testing::Values(AgeCase{"SixtyOneMinutes", 61, true}, AgeCase{"SixtyMinutes", 60, false},
                                           AgeCase{"JustWritten", 0, false}, AgeCase{"Missing", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A connection manager whose every attempt takes a while of the phone's clock.
class SlowConnections : public FakeConnectionManager {
 public:
  explicit SlowConnections(DWORD attemptMs) : attemptMs_(attemptMs) {}
  net::EstablishResult EstablishSync(uint32_t flags, std::u16string_view destination, uint32_t priority, uint32_t param,
                                     std::chrono::milliseconds timeout) override {
    // Each attempt moves the fake clock on by attemptMs before the scripted outcome is returned,
    // so later attempts have less of the minute left.
    ce::AdvanceFakeClock(attemptMs_);
    return FakeConnectionManager::EstablishSync(flags, destination, priority, param, timeout);
  }

 private:
  const DWORD attemptMs_;
};

using Outcome = FakeConnectionManager::Outcome;

struct ConnectCase {
  const char* name;
  std::vector<std::vector<Outcome>> outcomes;  // per destination, in order
  DWORD attemptMs;
  BootstrapStatus::Value result;
  std::vector<int64_t> timeouts;  // of each attempt
  size_t releasedBeforeEnd;       // connections given back while trying
};

void PrintTo(const ConnectCase& c, std::ostream* out) { *out << c.name; }

class BootstrapConnectTest : public BootstrapTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(BootstrapConnectTest, TheDestinationsAreTriedInTurnWithinOneMinute) {
  const ConnectCase& c = GetParam();
  ce::FakeClock clock;
  auto connections = std::make_shared<SlowConnections>(c.attemptMs);
  for (size_t at = 0; at < c.outcomes.size(); ++at) {
    // Outcomes are scripted by position in net::kDestinations.
    connections->Script(std::u16string(net::kDestinations[at].identifier), c.outcomes[at]);
  }
  CCorrakBootstrap& bootstrap = Bootstrap(connections);
  // ConnectToNetwork returns its result without changing the status, which stays Idle.
  EXPECT_EQ(bootstrap.ConnectToNetwork(), c.result);
  EXPECT_EQ(bootstrap.GetStatus(), BootstrapStatus::Idle);
  std::vector<int64_t> timeouts;
  for (const auto& attempt : connections->Attempts()) {
    timeouts.push_back(attempt.timeout.count());
    EXPECT_EQ(attempt.flags, CCorrakBootstrap::kConnectFlags);
    EXPECT_EQ(attempt.priority, net::kPriorityUserInteractive);
  }
  EXPECT_EQ(timeouts, c.timeouts);
  EXPECT_EQ(connections->Released().size(), c.releasedBeforeEnd);
  // Destroying the bootstrap gives back the connection it made, if any.
  bootstrap_.reset();
  // The connection that was made is held until the object goes.
  const size_t connected = c.result == BootstrapStatus::Connected ? 1 : 0;
  EXPECT_EQ(connections->Released().size(), c.releasedBeforeEnd + connected);
}

const Outcome kConnects{true, net::kStatusConnected, true};
const Outcome kFails{false, net::kStatusConnectionFailed, false};
// A handle comes back while the status is still waiting for the phone. The case using it expects
// that handle to be given back while the later destinations are tried.
const Outcome kWaitsWithAHandle{true, net::kStatusWaitingForPhone, true};

// In TheMinuteIsShared every attempt takes 25000 ms. The first attempt gets 60000 ms, the second
// the 35000 left, and the third 10000. After 75000 ms nothing is left, so the fourth destination
// is never tried even though it is scripted to connect, and the result is Disconnected.
INSTANTIATE_TEST_SUITE_P(
    Destinations, BootstrapConnectTest,
    ::testing::Values(
        ConnectCase{"InternetFirst", {{kConnects}}, 0, BootstrapStatus::Connected, {60000}, 0},
        ConnectCase{
            "CorporateAfterInternet", {{kFails}, {kConnects}}, 0, BootstrapStatus::Connected, {60000, 60000}, 0},
        ConnectCase{"AHandleNotConnectedIsGivenBack",
                    {{kWaitsWithAHandle}, {kFails}, {kConnects}},
                    0,
                    BootstrapStatus::Connected,
                    {60000, 60000, 60000},
                    1},
        ConnectCase{"NoneOfTheFour",
                    {{kFails}, {kFails}, {kFails}, {kFails}},
                    0,
                    BootstrapStatus::Disconnected,
                    {60000, 60000, 60000, 60000},
                    0},
        ConnectCase{"TheMinuteIsShared",
                    {{kFails}, {kFails}, {kFails}, {kConnects}},
                    25000,
                    BootstrapStatus::Disconnected,
                    {60000, 35000, 10000},
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velora::testing
