// The bootstrap HTTP client against loopback servers: its queue, what it
// sends, how it decodes, its time-out, redirects and TLS.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ce/registry/registry.h"
#include "platform/net/device_net_state.h"
#include "tests/operators/corrak/corrak_client_fixture.h"
#include "tests/services/net/http/compressed.h"

namespace velora::testing {
namespace {

constexpr const char* kBinary = "application/octet-stream";

// Every route answers with this type, so the client gets the bytes as sent.
class CorrakRoutesTest : public CorrakClientTest {
 protected:
  void SetUp() override {
    CorrakClientTest::SetUp();
    // Each test gets a fresh loopback server carrying the routes below. Only its port is kept, and
    // `Url` builds addresses from it.
    port_ = AddServer([this](httplib::Server& server) { AddRoutes(server); }).port();
  }

  void AddRoutes(httplib::Server& server) {
    const auto hello = [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hello", kBinary);
    };
    // `/hello` answers both GET and POST. The POST sent to `/moved` is redirected here, so it
    // finds a handler whichever method the client follows the redirect with.
    server.Get("/hello", hello);
    server.Post("/hello", hello);
    // What arrived: the method, the Content-Length header and the body.
    const auto echo = [](const httplib::Request& request, httplib::Response& response) {
      // "(none)" marks a request that carried no `Content-Length`. That is how the GET-with-a-body
      // case shows nothing was sent: "GET (none) []".
      const std::string length =
          request.has_header("Content-Length") ? request.get_header_value("Content-Length") : "(none)";
      response.set_content(request.method + " " + length + " [" + request.body + "]", kBinary);
    };
    server.Get("/echo", echo);
    server.Post("/echo", echo);
    // `/held` blocks its server thread on `gate_` until a test opens it. This keeps a request in
    // flight for as long as a test needs.
    server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
      gate_.Wait();
      response.set_content("held", kBinary);
    });
    // Builds a handler that serves `body` unchanged under the given `Content-Encoding`. The
    // client, not the server, has to undo the encoding.
    const auto encoded = [](const char* encoding, std::string body) {
      return [encoding, body](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", encoding);
        response.set_content(body, kBinary);
      };
    };
    server.Get("/gzip", encoded("gzip", Compressed("hello", 31)));
    // The `/zlib` route names its encoding "ZLIB" in capitals. The matching case expects the body
    // to be inflated all the same.
    server.Get("/zlib", encoded("ZLIB", Compressed("hello", 15)));
    server.Get("/deflate", encoded("deflate", Compressed("hello", -15)));
    // Labelled gzip but not a valid gzip stream. Inflating it fails, so the request ends `Failed`
    // with nothing written to its stream.
    server.Get("/corrupt", encoded("gzip", "\x1f\x8b not a gzip stream at all"));
    // Only POST is routed here; it answers with a 302 to `/hello` on the same server.
    server.Post("/moved",
                [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/hello", 302); });
  }

  std::string Url(const std::string& path) const { return HttpClientTest::Url(port_, path); }

  // Stays 0 until `SetUp` has started the server.
  int port_ = 0;
};

// How the first request of a server ends, which lets the second start.
enum class Ending { Completed, Failed, Cancelled };

// One way the first request to a server can end, and the last status it should then report.
struct QueueCase {
  const char* name;
  Ending ending;
  CorrakStatus::Value firstLast;  // the first's last report; none for a cancel
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const QueueCase& c, std::ostream* out) { *out << c.name; }

class CorrakQueueTest : public CorrakRoutesTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(CorrakQueueTest, TheSecondRequestOfAServerStartsOnlyOnceTheFirstHasEnded) {
  const QueueCase& c = GetParam();
  Reports first, second, sentinel;
  // Failing by its time-out, the first runs until the receive time-out ends it.
  const HTTP::RequestID firstId = Send(Info(Url("/held")), first, c.ending == Ending::Failed ? 200 : -1);
  Send(Info(Url("/hello")), second);
  // Three reports from the first show it has got past its start before anything about the second
  // is judged.
  ASSERT_TRUE(PumpUntil([&] { return first.statuses.size() >= 3; }));
  // Another server's request ends while the second waits behind the first.
  const int other = AddServer([](httplib::Server& server) {
                      server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
                        response.set_content("other", kBinary);
                      });
                    }).port();
  Send(Info(HttpClientTest::Url(other, "/hello")), sentinel);
  ASSERT_TRUE(WaitEnded(sentinel));
  // A first failing by its 200 ms time-out may have ended by now on a slow
  // machine (a sanitizer build), and then the second may have started.
  EXPECT_TRUE(second.statuses.empty() || (c.ending == Ending::Failed && first.Ended()));
  // Ends the first: `Completed` releases the held handler, `Failed` leaves the 200 ms time-out to
  // fire, and `Cancelled` cancels it by its id.
  switch (c.ending) {
    case Ending::Completed: gate_.Open(); break;
    case Ending::Failed: break;
    case Ending::Cancelled: Corrak().CancelRequest(firstId); break;
  }
  ASSERT_TRUE(WaitEnded(second));
  // The queued request's first report is `WaitingForConnection`, and it still goes on to complete.
  EXPECT_EQ(second.statuses.front(), CorrakStatus::WaitingForConnection);
  EXPECT_EQ(second.statuses.back(), CorrakStatus::Completed);
  // A cancelled request never reports `Completed` or `Failed`, so `WaitEnded` would not return for
  // it. Only its last report is checked.
  if (c.ending == Ending::Cancelled) {
    EXPECT_NE(first.statuses.back(), CorrakStatus::Completed);
    EXPECT_NE(first.statuses.back(), CorrakStatus::Failed);
  } else {
    ASSERT_TRUE(WaitEnded(first));
    EXPECT_EQ(first.statuses.back(), c.firstLast);
  }
  // Opened in every case, so a handler still held after a failed or cancelled first can return.
  gate_.Open();
}

// The third argument names each instance after its case, for example
// `Endings/CorrakQueueTest.../Failed`.
INSTANTIATE_TEST_SUITE_P(Endings, CorrakQueueTest,
                         ::testing::Values(QueueCase{"Completed", Ending::Completed, CorrakStatus::Completed},
                                           QueueCase{"Failed", Ending::Failed, CorrakStatus::Failed},
                                           QueueCase{"Cancelled", Ending::Cancelled, CorrakStatus::Cancelled}),
                         [](const auto& info) { return std::string(info.param.name); });

// A verb, a UTF-16 body, and what `/echo` should report: method, `Content-Length` and body.
struct SentCase {
  const char* name;
  int32_t verb;
  std::u16string body;
  std::string arrived;
};

void PrintTo(const SentCase& c, std::ostream* out) { *out << c.name; }

class CorrakSentTest : public CorrakRoutesTest, public ::testing::WithParamInterface<SentCase> {};

TEST_P(CorrakSentTest, ThePostBodyGoesAsItsBytesWithoutAZeroAndOtherVerbsSendNone) {
  const SentCase& c = GetParam();
  HTTP::RequestInfo info = Info(Url("/echo"));
  info.verb = c.verb;
  // The body is built with an explicit length from the UTF-16 units, so no terminating zero
  // belongs to it.
  info.body = Velora::string(c.body.c_str(), static_cast<int32_t>(c.body.size()));
  Reports reports;
  const auto stream = std::make_shared<std::ostringstream>();
  Send(info, reports, -1, stream);
  ASSERT_TRUE(WaitEnded(reports));
  EXPECT_EQ(reports.statuses.back(), CorrakStatus::Completed);
  // `Body(stream)` is what the client wrote into the caller's stream, here the echo line.
  EXPECT_EQ(Body(stream), c.arrived);
}

// U+00E9 is one UTF-16 unit but two UTF-8 bytes, so its length is 2. A GET carrying a body sends
// neither a length nor the body.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CorrakSentTest,
    ::testing::Values(SentCase{"PostAscii", HTTP::RequestInfo::Post, u"ab", "POST 2 [ab]"},
                      SentCase{"PostNonAsciiAsUtf8", HTTP::RequestInfo::Post, u"\u00e9", "POST 2 [\xc3\xa9]"},
                      SentCase{"GetWithABody", HTTP::RequestInfo::Get, u"ab", "GET (none) []"}),
    [](const auto& info) { return std::string(info.param.name); });

// A range, an If-Range validator and an If-Modified-Since date are all set, yet none of them may
// reach the server. Neither may `Accept-Encoding`.
TEST_F(CorrakRoutesTest, OnlyTheCallersHeadersAndTheAgentAreSent) {
  HTTP::RequestInfo info = Info(Url("/hello"));
  info.userAgent = u"Mozilla/4.0";
  info.extraHeaders = {Velora::string(u"X-Test: one")};
  info.useRange = true;
  info.ifRangeValidator = u"\"tag\"";
  info.ifModifiedSince = u"Sat, 01 Jan 2000 00:00:00 GMT";
  Reports reports;
  Send(info, reports);
  ASSERT_TRUE(WaitEnded(reports));
  // Exactly one request reached the server, since `/hello` does not redirect.
  const std::vector<Taken> taken = TakenRequests();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].Header("User-Agent"), "Mozilla/4.0");
  EXPECT_EQ(taken[0].Header("X-Test"), "one");
  for (const char* header : {"Accept-Encoding", "Range", "If-Range", "If-Modified-Since"}) {
    // Streaming `header` names the header that failed.
    EXPECT_EQ(taken[0].Header(header), "(none)") << header;
  }
}

// The route, the expected last status, and the bytes the stream should hold afterwards.
struct EncodingCase {
  const char* name;
  const char* path;
  CorrakStatus::Value last;
  std::string body;
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class CorrakEncodingTest : public CorrakRoutesTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(CorrakEncodingTest, GzipAndZlibAreInflatedAndDeflateIsPassedOn) {
  const EncodingCase& c = GetParam();
  Reports reports;
  const auto stream = std::make_shared<std::ostringstream>();
  Send(Info(Url(c.path)), reports, -1, stream);
  ASSERT_TRUE(WaitEnded(reports));
  EXPECT_EQ(reports.statuses.back(), c.last);
  EXPECT_EQ(Body(stream), c.body);
}

// Raw deflate comes out exactly as it was compressed, which shows the client passed it on. The
// corrupt gzip fails, and nothing is written.
INSTANTIATE_TEST_SUITE_P(
    Encodings, CorrakEncodingTest,
    ::testing::Values(EncodingCase{"Gzip", "/gzip", CorrakStatus::Completed, "hello"},
                      EncodingCase{"ZlibInCapitals", "/zlib", CorrakStatus::Completed, "hello"},
                      EncodingCase{"DeflateRaw", "/deflate", CorrakStatus::Completed, Compressed("hello", -15)},
                      EncodingCase{"Corrupt", "/corrupt", CorrakStatus::Failed, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The handler holds longer than the 200 ms receive time-out.
TEST_F(CorrakRoutesTest, AServerSlowerThanTheTimeOutFailsTheRequest) {
  Reports reports;
  Send(Info(Url("/held")), reports, 200);
  ASSERT_TRUE(WaitEnded(reports));
  EXPECT_EQ(reports.statuses.back(), CorrakStatus::Failed);
  // The `Failed` report carries no data.
  EXPECT_TRUE(reports.data.back().empty());
}

// A 302 answers a POST to `/moved`; the request must go on to `/hello` and finish there.
TEST_F(CorrakRoutesTest, ARedirectIsReportedWithItsAddressAndTheRequestGoesOn) {
  HTTP::RequestInfo info = Info(Url("/moved"));
  info.verb = HTTP::RequestInfo::Post;
  info.body = u"x";
  Reports reports;
  const auto stream = std::make_shared<std::ostringstream>();
  Send(info, reports, -1, stream);
  ASSERT_TRUE(WaitEnded(reports));
  // The `Redirected` report carries the new absolute address as UTF-16 with its zero, as
  // `WideBytes` builds it.
  EXPECT_EQ(reports.DataOf(CorrakStatus::Redirected), WideBytes(Url("/hello")));
  EXPECT_EQ(reports.statuses.back(), CorrakStatus::Completed);
  EXPECT_EQ(Body(stream), "hello");
  // Length 10 keeps the terminating zero: the nine characters of the loopback address plus one.
  EXPECT_EQ(reports.DataOf(CorrakStatus::ConnectingToServer), std::string("127.0.0.1", 10));
  EXPECT_EQ(reports.DataOf(CorrakStatus::SendingRequest), "");
}

// Names a cancel target; with no path, the test cancels an id the client never handed out.
struct CancelCase {
  const char* name;
  const char* path;  // of the request cancelled; none for an id never given
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class CorrakCancelTest : public CorrakRoutesTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CorrakCancelTest, CancellingAnEndedOrUnknownRequestChangesNothing) {
  const CancelCase& c = GetParam();
  // 777 stays the id only in the `Unknown` case. Otherwise it is replaced by the id of a request
  // that has already ended.
  HTTP::RequestID id = 777;
  if (c.path != nullptr) {
    Reports ended;
    // The 200 ms time-out only matters if the ended request's server stalls. `/hello` completes
    // and `/corrupt` fails.
    id = Send(Info(HttpClientTest::Url(port_, c.path)), ended, 200);
    ASSERT_TRUE(WaitEnded(ended));
  }
  Reports live;
  Send(Info(Url("/held")), live);
  // Four reports show the live request is under way and waiting on the held handler when the other
  // id is cancelled.
  ASSERT_TRUE(PumpUntil([&] { return live.statuses.size() >= 4; }));
  Corrak().CancelRequest(id);
  gate_.Open();
  ASSERT_TRUE(WaitEnded(live));
  // The cancel touched no other request, so the live one still completes once the gate opens.
  EXPECT_EQ(live.statuses.back(), CorrakStatus::Completed);
}

INSTANTIATE_TEST_SUITE_P(Ids, CorrakCancelTest,
                         ::testing::Values(CancelCase{"Completed", "/hello"}, CancelCase{"Failed", "/corrupt"},
                                           CancelCase{"Unknown", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the client trusts the server's certificate, and whether the server asks for one in
// return.
struct TlsCase {
  const char* name;
  bool trusted;             // the device's CA file holds the server's certificate
  bool demandsCertificate;  // the server asks the phone for one
  CorrakStatus::Value last;
};

void PrintTo(const TlsCase& c, std::ostream* out) { *out << c.name; }

class CorrakTlsTest : public CorrakClientTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(CorrakTlsTest, TlsIsVerifiedStrictlyOnTheUrlsPort) {
  const TlsCase& c = GetParam();
  const std::filesystem::path folder = device_.path() / "tls";
  std::filesystem::create_directories(folder);
  TlsFiles tls = MakeSelfSignedCertificate(folder);
  // Giving the server an authority list makes it demand a client certificate. The client is given
  // none, so the handshake fails even though the server is trusted.
  if (c.demandsCertificate) tls.clientAuthorities = tls.certificate;
  if (c.trusted) {
    // The `CAFile` value under the device's network key points the client at the self-signed
    // certificate.
    ASSERT_TRUE(SUCCEEDED(
        RegistrySetString(HKEY_LOCAL_MACHINE, net::kDeviceNetKey, u"CAFile", tls.certificate.u16string().c_str())));
  }
  const int port = AddServer(
                       [](httplib::Server& server) {
                         server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
                           response.set_content("secure", kBinary);
                         });
                       },
                       tls)
                       .port();
  Reports reports;
  const auto stream = std::make_shared<std::ostringstream>();
  // The address names the server's port explicitly; the server is reached by the name `localhost`.
  Send(Info("https://localhost:" + std::to_string(port) + "/hello"), reports, -1, stream);
  ASSERT_TRUE(WaitEnded(reports));
  EXPECT_EQ(reports.statuses.back(), c.last);
  // Only a completed request writes the body; a failed handshake leaves the stream empty.
  EXPECT_EQ(Body(stream), c.last == CorrakStatus::Completed ? "secure" : "");
}

INSTANTIATE_TEST_SUITE_P(Certificates, CorrakTlsTest,
                         ::testing::Values(TlsCase{"TrustedOnItsOwnPort", true, false, CorrakStatus::Completed},
                                           TlsCase{"UnknownAuthority", false, false, CorrakStatus::Failed},
                                           TlsCase{"ClientCertificateDemanded", true, true, CorrakStatus::Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velora::testing
