// The scripted transport that unit tests of the HTTP client stand on answers
// as the libcurl transport does: the same requests, against a loopback
// server or a script of the same answers, hear the same notifications and
// read the same bodies and headers.
#include <gtest/gtest.h>

#include <mutex>

#include "tests/platform/net/http_transport_fixture.h"
#include "tests/support/net/fake_http_transport.h"

namespace velora::testing {
namespace {

// The same 2000 bytes are served by the loopback route and by the script, so both transports must
// read the same body.
const std::string kPieces(2000, 'p');

// A false parameter keeps the fixture's transport, named Curl; true puts a scripted
// FakeHttpTransport in transport_.
class TransportContractTest : public HttpTransportTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The routes are registered and the server started in both cases, so Url builds the script's
  // keys from a real port.
  void SetUp() override {
    server_.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hello", "application/octet-stream");
    });
    server_.server().Get("/pieces", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kPieces, "application/octet-stream");
    });
    // The handler runs on a server thread, so it records the two headers and the body under the
    // mutex that Received also takes.
    server_.server().Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(receivedMutex_);
      received_.headers = {{"X-One", request.get_header_value("X-One")}, {"X-Two", request.get_header_value("X-Two")}};
      received_.body = request.body;
      response.set_content("", "application/octet-stream");
    });
    server_.Start();
    if (!GetParam()) return;
    auto fake = std::make_unique<FakeHttpTransport>();
    // The raw pointer is taken before ownership moves into transport_ and stays usable while
    // transport_ holds the fake.
    fake_ = fake.get();
    fake->Script(Url("/hello"),
                 FakeHttpTransport::Response{
                     0, 200, {{"Content-Type", "application/octet-stream"}, {"Content-Length", "5"}}, "hello"});
    // The echo route is scripted with a default Response.
    fake->Script(Url("/echo"), FakeHttpTransport::Response{});
    fake->Script(Url("/pieces"), FakeHttpTransport::Response{0, 200, {{"Content-Length", "2000"}}, kPieces, 576});
    transport_ = std::move(fake);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_.port()) + path; }

  // What the server was sent: the two headers the test adds and the body.
  FakeHttpTransport::Sent Received() {
    // With the fake, the last sent request is narrowed to the two test headers; dereferencing
    // FindHeader needs both to have been sent.
    if (fake_ != nullptr) {
      FakeHttpTransport::Sent sent = fake_->SentRequests().back();
      sent.headers = {{"X-One", *net::FindHeader(sent.headers, "X-One")},
                      {"X-Two", *net::FindHeader(sent.headers, "X-Two")}};
      return sent;
    }
    std::lock_guard lock(receivedMutex_);
    return received_;
  }

  LoopbackHttpServer server_;
  FakeHttpTransport* fake_ = nullptr;
  std::mutex receivedMutex_;
  FakeHttpTransport::Sent received_;
};

TEST_P(TransportContractTest, AddedHeadersAndTheBodyReachTheServerAsSent) {
  const net::HttpHandle root = OpenRoot();
  const net::HttpHandle connection =
      transport_->Connect(root, u"127.0.0.1", static_cast<uint16_t>(server_.port()), u"", u"");
  const net::HttpHandle request = transport_->OpenRequest(connection, u"POST", u"/echo", u"", 0);
  ASSERT_TRUE(transport_->AddHeaders(request, u"X-One: 1\r\nX-Two: 2\r\n", net::kAddHeaderAdd));
  // The lower-case name with the replace flag must change the value of X-One while the name keeps
  // its first spelling and place.
  ASSERT_TRUE(transport_->AddHeaders(request, u"x-one: replaced\r\n", net::kAddHeaderAdd | net::kAddHeaderReplace));
  const std::string body = "a=1&b=2";
  // Send only starts the request; completion arrives as a notification that WaitFor waits for.
  ASSERT_EQ(transport_->Send(request, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size())),
            net::kErrorIoPending);
  // Success is 1 with error 0; a failed connection gives 0 and the error, as in the
  // unreachable-server test.
  ASSERT_EQ(WaitFor(request, net::kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  const FakeHttpTransport::Sent received = Received();
  EXPECT_EQ(received.headers, (net::HeaderLines{{"X-One", "replaced"}, {"X-Two", "2"}}));
  EXPECT_EQ(received.body, body);
}

TEST_P(TransportContractTest, AnAnsweredRequestHearsTheSameAndReadsTheSame) {
  const net::HttpHandle request = Send(server_.port(), u"/hello");
  ASSERT_EQ(WaitFor(request, net::kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  // Both transports must report the same sequence of notification codes for an answered request.
  EXPECT_EQ(NotificationsOf(request), (std::vector<uint32_t>{20, 21, 30, 100}));
  uint32_t size = 4096;
  std::u16string value;
  EXPECT_EQ(transport_->QueryHeader(request, net::kQueryContentLength, &size, &value), 0u);
  EXPECT_EQ(value, u"5");
  // size is passed by pointer and may be changed by the query, so it is set again before the
  // second one.
  size = 4096;
  EXPECT_EQ(transport_->QueryHeader(request, net::kQueryETag, &size, &value), net::kErrorHeaderNotFound);
  const Body body = ReadAll(request);
  EXPECT_EQ(body.bytes, "hello");
  EXPECT_EQ(body.error, 0u);
}

TEST_P(TransportContractTest, ABodyReadInSmallStepsArrivesWhole) {
  const net::HttpHandle request = Send(server_.port(), u"/pieces");
  ASSERT_EQ(WaitFor(request, net::kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  // Reading 100 bytes at a time takes twenty reads for the 2000-byte body, which must join up
  // whole.
  EXPECT_EQ(ReadAll(request, 100).bytes, kPieces);
}

TEST_P(TransportContractTest, AServerThatIsNotThereCannotBeConnected) {
  // Port 1 is expected to have no listener, so the connection fails.
  const net::HttpHandle request = Send(1, u"/hello");
  EXPECT_EQ(WaitFor(request, net::kNotifyRequestComplete), (net::AsyncResult{0, net::kErrorCannotConnect}));
  // A failed connection reports only the first and last codes of the answered sequence.
  EXPECT_EQ(NotificationsOf(request), (std::vector<uint32_t>{20, 100}));
}

TEST_P(TransportContractTest, AClosedRootClosesItsRequestAndBothHearSeventyLast) {
  const net::HttpHandle root = OpenRoot();
  const net::HttpHandle connection =
      transport_->Connect(root, u"127.0.0.1", static_cast<uint16_t>(server_.port()), u"", u"");
  const net::HttpHandle request = transport_->OpenRequest(connection, u"GET", u"/hello", u"", 0);
  ASSERT_EQ(transport_->Send(request, {}), net::kErrorIoPending);
  ASSERT_TRUE(WaitFor(request, net::kNotifyRequestComplete));
  // Closing the root also closes the connection and request under it; a second Close of the root
  // fails and the request's handle is no longer valid.
  ASSERT_TRUE(transport_->Close(root));
  ASSERT_TRUE(WaitFor(root, net::kNotifyHandleClosing));
  EXPECT_FALSE(transport_->Close(root));
  uint8_t byte = 0;
  uint32_t read = 0;
  EXPECT_EQ(transport_->Read(request, &byte, 1, &read), net::kErrorInvalidHandle);
  EXPECT_EQ(NotificationsOf(request).back(), net::kNotifyHandleClosing);
  // The connection hears nothing but its closing, while the request hears it last, after its own
  // notifications.
  EXPECT_EQ(NotificationsOf(connection), std::vector<uint32_t>{net::kNotifyHandleClosing});
}

// Test names end in Curl or Fake after the parameter.
INSTANTIATE_TEST_SUITE_P(Transports, TransportContractTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fake" : "Curl"; });

}  // namespace
}  // namespace velora::testing
