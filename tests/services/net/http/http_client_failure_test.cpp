// How requests fail: a server that closes without answering or in the middle
// of the body, one that stays silent past the time-out, the data connection
// going down mid-request, a server that cannot be reached (tried once more on
// the alternate path, then failed), and a status or length that is not a
// plain number; each heard Failed exactly once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/net/device_net_state.h"
#include "tests/services/net/http/http_client_fixture.h"
#include "tests/services/net/http/scripted_connections.h"
#include "tests/support/net/fake_http_transport.h"

namespace velora::testing {
namespace {

// Takes one connection, reads what the client sends and hangs up.
class HangingUpServer {
 public:
  HangingUpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      char request[1024];
      (void)recv(client, request, sizeof request, 0);
      close(client);
    });
  }
  ~HangingUpServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class HttpClientFailureTest : public HttpClientTest {
 protected:
  void ExpectFailedOnce(const Heard& heard) {
    ASSERT_TRUE(WaitEnded(heard));
    EXPECT_EQ(heard.statuses.back(), Status::Failed);
    EXPECT_EQ(heard.Count(Status::Failed), 1u);
    EXPECT_EQ(heard.Count(Status::Completed), 0u);
  }
};

TEST_F(HttpClientFailureTest, AServerThatHangsUpBeforeAnswering) {
  HangingUpServer server;
  Heard heard;
  Submit(Info(Url(server.port(), "/")), heard);
  ExpectFailedOnce(heard);
}

TEST_F(HttpClientFailureTest, AServerThatHangsUpInTheBody) {
  const int port =
      AddServer([](httplib::Server& server) {
        server.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
          response.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false;
            sink.write("only ten b", 10);
            return true;
          });
        });
      }).port();
  Heard heard;
  Submit(Info(Url(port, "/cut")), heard);
  ExpectFailedOnce(heard);
  EXPECT_EQ(heard.Count(Status::ReceivingResponse), 1u);
}

TEST_F(HttpClientFailureTest, AServerSilentPastTheTimeOut) {
  const int port = AddServer([this](httplib::Server& server) {
                     server.Get("/silent", [this](const httplib::Request&, httplib::Response& response) {
                       gate_.Wait();
                       response.set_content("too late", "text/plain");
                     });
                   }).port();
  Client(1000);
  Heard heard;
  Submit(Info(Url(port, "/silent")), heard);
  ExpectFailedOnce(heard);
}

// Never silent for the receive time-out: only the answer's deadline ends it.
TEST_F(HttpClientFailureTest, AServerThatTricklesPastTheAnswersDeadline) {
  const int port =
      AddServer([this](httplib::Server& server) {
        server.Get("/trickle", [this](const httplib::Request&, httplib::Response& response) {
          response.set_content_provider(100000, "text/plain", [this](size_t, size_t, httplib::DataSink& sink) {
            gate_.WaitAtMost(std::chrono::milliseconds(20));
            return sink.write("x", 1);
          });
        });
      }).port();
  HTTP::RequestInfo info = Info(Url(port, "/trickle"));
  info.answerDeadlineMs = 500;
  Heard heard;
  Submit(info, heard);
  ExpectFailedOnce(heard);
  EXPECT_EQ(heard.Count(Status::ReceivingResponse), 1u) << "the body had begun";
}

TEST_F(HttpClientFailureTest, TheDataConnectionGoingDownMidRequest) {
  const int port = AddServer([this](httplib::Server& server) {
                     server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
                       gate_.Wait();
                       response.set_content("held", "text/plain");
                     });
                   }).port();
  Heard heard;
  Submit(Info(Url(port, "/held")), heard);
  ASSERT_TRUE(WaitFor(heard, Status::SendingRequest));
  ASSERT_TRUE(net::WriteLinkState(net::LinkState::Down));
  ExpectFailedOnce(heard);
}

class ScriptedTransportTest : public UiDispatcherTest {
 protected:
  void TearDown() override {
    client_.reset();
    UiDispatcherTest::TearDown();
  }

  HTTP::WinInetHTTPClient& Client() {
    if (!client_) client_ = new HTTP::WinInetHTTPClient(transport_, std::make_unique<ScriptedConnections>(counts_));
    return *client_;
  }

  Heard Run(const std::string& url) {
    Heard heard;
    HTTP::RequestInfo info;
    info.url = zentrix::WebURL(Velora::string::__UTF8ToBString(url.c_str()));
    Client().SubmitRequest(
        info,
        [&heard](HTTP::RequestID, Status::Value status) { heard.statuses.push_back(status); },
        [&heard](HTTP::RequestID, const HTTP::ResponseHeaders& headers) { heard.headers.push_back(headers); },
        std::make_shared<std::ostringstream>());
    EXPECT_TRUE(PumpUntil([&] { return heard.Ended(); }));
    return heard;
  }

  ConnectionCounts counts_;
  FakeHttpTransport transport_;
  boost::intrusive_ptr<HTTP::WinInetHTTPClient> client_;
};

TEST_F(ScriptedTransportTest, AnUnreachableServerIsTriedOnceMoreOnTheAlternatePath) {
  const Heard heard = Run("http://unreachable.example:8080/x");
  EXPECT_EQ(heard.statuses.back(), Status::Failed);
  EXPECT_EQ(heard.Count(Status::Failed), 1u);
  EXPECT_EQ(counts_.alternateOffers, 1);
  EXPECT_EQ(transport_.SentRequests().size(), 2u);
  // It was reported waiting again when it went the second time.
  EXPECT_EQ(heard.Count(Status::WaitingForConnection), 2u);
}

TEST_F(ScriptedTransportTest, HttpsWithoutAPortGoesTo443) {
  transport_.Script("https://secure.example:443/x", FakeHttpTransport::Response{0, 200, {}, "secure", 576});
  const Heard heard = Run("https://secure.example/x");
  EXPECT_EQ(heard.statuses.back(), Status::Completed);
  ASSERT_EQ(transport_.SentRequests().size(), 1u);
  EXPECT_EQ(transport_.SentRequests()[0].url, "https://secure.example:443/x");
}

struct NumberCase {
  const char* name;
  long statusCode;
  const char* contentLength;  // none for null
  Status::Value outcome;
};

class HeaderNumberTest : public ScriptedTransportTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(HeaderNumberTest, ANumberThatIsNotPlainFailsTheRequestOnce) {
  const NumberCase& c = GetParam();
  FakeHttpTransport::Response response{0, c.statusCode, {}, "0123456789", 576};
  if (c.contentLength != nullptr) response.headers.emplace_back("Content-Length", c.contentLength);
  transport_.Script("http://numbers.example:80/x", response);
  const Heard heard = Run("http://numbers.example/x");
  EXPECT_EQ(heard.statuses.back(), c.outcome);
  EXPECT_EQ(heard.Count(Status::Failed) + heard.Count(Status::Completed), 1u);
  if (c.outcome == Status::Completed) {
    ASSERT_EQ(heard.headers.size(), 1u);
    EXPECT_EQ(heard.headers[0].contentLength.set, c.contentLength != nullptr);
  } else {
    EXPECT_TRUE(heard.headers.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Numbers, HeaderNumberTest,
                         ::testing::Values(NumberCase{"Plain", 200, "10", Status::Completed},
                                           NumberCase{"NoLength", 200, nullptr, Status::Completed},
                                           NumberCase{"LengthWithLetters", 200, "12abc", Status::Failed},
                                           NumberCase{"NegativeLength", 200, "-1", Status::Failed},
                                           NumberCase{"LengthBeyond32Bits", 200, "4294967296", Status::Failed},
                                           NumberCase{"StatusBeyond16Bits", 70000, "10", Status::Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velora::testing
