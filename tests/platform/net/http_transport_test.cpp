/*
 * Exercises the libcurl transport end to end against servers on the loopback address. A test adds
 * routes to a LoopbackHttpServer (or uses a raw-reply, SOCKS or TLS server), sends through the
 * fixture's Send or SendWith, and blocks in WaitFor until the request-complete notification
 * arrives. It then compares the recorded notifications, queried headers and the body that ReadAll
 * drains. Parameterized suites run one behaviour across several cases: bodies, redirect hops and
 * their limit, header queries and buffer sizes, receive time-outs against answer deadlines, POST
 * redirects, broken replies, cookies, HTTP and SOCKS proxies, and certificates. Handlers that must
 * stall wait on a Latch, which the test opens once it has its result so the server can stop. The
 * last test uses the process-wide transport instead of the fixture's own.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/net/device_net_state.h"
#include "tests/platform/net/http_transport_fixture.h"
#include "tests/platform/net/raw_reply_server.h"
#include "tests/support/net/loopback_socks_server.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {
namespace {

using net::kNotifyConnectedToServer;
using net::kNotifyConnectingToServer;
using net::kNotifyRedirect;
using net::kNotifyRequestComplete;
using net::kNotifySendingRequest;

// "hello" compressed by gzip: the transport hands it over as it came.
std::string Gzipped(const std::string& text) {
  // Window bits of 31 (15 plus 16) make zlib write a gzip header and trailer rather than a zlib
  // wrapper, so the bytes match what a server sending Content-Encoding: gzip puts on the wire.
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // One deflate call with Z_FINISH goes into a 256-byte buffer, which is then cut to total_out, so
  // the whole compressed text has to fit in 256 bytes; "hello" does.
  std::string out(256, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

constexpr const char* kBinary = "application/octet-stream";

// These are the routes shared by several suites; tests that need stalling or recording handlers
// add their own beside these or instead of them.
void AddRoutes(httplib::Server& server) {
  server.Get("/hello",
             [](const httplib::Request&, httplib::Response& response) { response.set_content("hello", kBinary); });
  server.Get("/gzip", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    response.set_content(Gzipped("hello"), kBinary);
  });
  server.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
    // httplib passes the count of bytes already sent as offset; each call sends 1000 bytes of one
    // letter, 'a' + offset / 1000 % 26, so offset 3000 gives 'd' and offset 26000 wraps back to
    // 'a'. After 30 pieces (offset 30000) the sink is closed.
    response.set_chunked_content_provider(kBinary, [](size_t offset, httplib::DataSink& sink) {
      if (offset >= 30000) {
        sink.done();
        return true;
      }
      const std::string piece(1000, static_cast<char>('a' + offset / 1000 % 26));
      sink.write(piece.data(), piece.size());
      return true;
    });
  });
  server.Get("/large", [](const httplib::Request&, httplib::Response& response) {
    // At 300000 bytes the body is many times the 576-byte chunk ReadAll reads at a time, so
    // draining it takes many reads.
    response.set_content(std::string(300000, 'x'), kBinary);
  });
  // One handler serves both GET and POST; httplib's set_redirect answers 302 by default, which is
  // the status PostRedirectNotFollowed expects to see.
  const auto redirect = [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/hello"); };
  server.Get("/moved", redirect);
  server.Post("/moved", redirect);
  // /hop/N redirects N more times (relative), then to /hello.
  server.Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    // matches[1] is the digit group of the route. Starting at /hop/9 the chain goes /hop/8 …
    // /hop/0 and then /hello, which is ten redirects in all.
    const int left = std::stoi(request.matches[1]);
    response.set_redirect(left == 0 ? "/hello" : "/hop/" + std::to_string(left - 1));
  });
  // Points the redirect at a non-HTTP scheme; AnotherSchemeFails expects the request to fail
  // without any redirect notification.
  server.Get("/to-ftp",
             [](const httplib::Request&, httplib::Response& response) { response.set_redirect("ftp://127.0.0.1/x"); });
  server.Get("/long-type", [](const httplib::Request&, httplib::Response& response) {
    // The content type is 3000 't' characters, which is too long for the 4096-byte query buffer
    // once it is counted in UTF-16 units.
    response.set_content("typed", std::string(3000, 't').c_str());
  });
}

// One body case: the request to make, the status text and body expected back, the request flags,
// and whether a redirect notification is expected.
struct BodyCase {
  const char* name;
  const char16_t* verb;
  const char16_t* path;
  std::string body;
  const char16_t* status;
  uint32_t flags = 0;
  bool redirected = false;  // a 110 comes before the response
};

// gtest prints parameters through PrintTo; printing only the name keeps bodies such as the
// 300000-byte one out of failure messages.
void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class HttpBodyTest : public HttpTransportTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(HttpBodyTest, NotificationsComeInOrderAndTheBodyAsTheServerSentIt) {
  LoopbackHttpServer server;
  AddRoutes(server.server());
  server.Start();
  const BodyCase& c = GetParam();
  const net::HttpHandle request = Send(server.port(), c.path, c.verb, c.flags);
  // WaitFor yields nullopt if the deadline passes first, which fails this comparison; {1, 0} means
  // the request succeeded with no error.
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  // A followed redirect adds only its redirect notification before completion; no second
  // connecting or connected notification is expected for the new hop.
  std::vector<uint32_t> expected{kNotifyConnectingToServer, kNotifyConnectedToServer, kNotifySendingRequest};
  if (c.redirected) expected.push_back(kNotifyRedirect);
  expected.push_back(kNotifyRequestComplete);
  EXPECT_EQ(NotificationsOf(request), expected);
  // All on the transport's one thread.
  const std::set<std::thread::id> threads = DeliveringThreads(request);
  // All notifications arrive from one thread, and it is not the test's own thread, so the callback
  // runs asynchronously on the transport's thread.
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
  // The size is in bytes: 64 leaves room for a three-digit status in UTF-16 with its terminator.
  uint32_t size = 64;
  std::u16string status;
  ASSERT_EQ(transport_->QueryHeader(request, net::kQueryStatusCode, &size, &status), 0u);
  EXPECT_EQ(status, c.status);
  const Body body = ReadAll(request);
  EXPECT_EQ(body.error, 0u);
  EXPECT_EQ(body.bytes, c.body);
  // The end stays the end.
  uint8_t byte = 0;
  // read starts at 1 so that the check below proves the call set it to 0, rather than leaving it
  // as it was.
  uint32_t read = 1;
  EXPECT_EQ(transport_->Read(request, &byte, 1, &read), 0u);
  EXPECT_EQ(read, 0u);
}

// Rebuilds what the /chunked provider sends: 30 runs of 1000 characters, letters from 'a' upward.
std::string Chunked() {
  std::string body;
  for (size_t offset = 0; offset < 30000; offset += 1000)
    body += std::string(1000, static_cast<char>('a' + offset / 1000 % 26));
  return body;
}

// The name generator turns each case's name into the test name, so every name must be unique and
// usable as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HttpBodyTest,
    ::testing::Values(
        BodyCase{"Plain", u"GET", u"/hello", "hello", u"200"},
        BodyCase{"GzipRaw", u"GET", u"/gzip", Gzipped("hello"), u"200"},
        BodyCase{"Chunked", u"GET", u"/chunked", Chunked(), u"200"},
        BodyCase{"LargerThanThePauseMark", u"GET", u"/large", std::string(300000, 'x'), u"200"},
        BodyCase{"RedirectFollowed", u"GET", u"/moved", "hello", u"200", 0, true},
        BodyCase{"HeadRedirectFollowed", u"HEAD", u"/moved", "", u"200", 0, true},
        BodyCase{"PostRedirectNotFollowed", u"POST", u"/moved", "", u"302"},
        BodyCase{
            "PostRedirectFollowedWhenAsked", u"POST", u"/moved", "hello", u"200", net::kFlagFollowPostRedirect, true}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

// Copies the notification bytes into a string unchanged, so that comparisons show the raw bytes.
std::string Narrow(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Encodes the text as UTF-16 little-endian bytes, terminator included; u"ab" becomes 'a', 0, 'b',
// 0, 0, 0. Redirect notifications carry their address in this form.
std::string WideBytes(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text + u'\0') {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

TEST_F(HttpTransportTest, ConnectingAndConnectedCarryTheServersAddressAndSendingNothing) {
  LoopbackHttpServer server;
  AddRoutes(server.server());
  server.Start();
  const net::HttpHandle request = Send(server.port(), u"/hello");
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  std::map<uint32_t, std::string> information;
  // The map keeps the last information for each notification; each of these three is heard once
  // per request here.
  for (const Heard& heard : HeardOf(request)) information[heard.notification] = Narrow(heard.information);
  EXPECT_EQ(information[kNotifyConnectingToServer], std::string("127.0.0.1", 10));
  EXPECT_EQ(information[kNotifyConnectedToServer], std::string("127.0.0.1", 10));
  EXPECT_EQ(information[kNotifySendingRequest], "");
}

// One redirect case: where the request starts, the path each redirect notification should name (in
// order), and the completion result.
struct RedirectCase {
  const char* name;
  const char16_t* path;
  std::vector<std::string> hops;  // the paths each 110 names
  net::AsyncResult outcome;
};

void PrintTo(const RedirectCase& c, std::ostream* out) { *out << c.name; }

class HttpRedirectTest : public HttpTransportTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(HttpRedirectTest, EachHopIsToldWithItsAbsoluteAddress) {
  LoopbackHttpServer server;
  AddRoutes(server.server());
  server.Start();
  const RedirectCase& c = GetParam();
  const net::HttpHandle request = Send(server.port(), c.path);
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), c.outcome);
  std::vector<std::string> told;
  for (const Heard& heard : HeardOf(request)) {
    if (heard.notification == kNotifyRedirect) told.push_back(Narrow(heard.information));
  }
  std::vector<std::string> expected;
  for (const std::string& path : c.hops) {
    expected.push_back(WideBytes(ce::Utf8ToUtf16("http://127.0.0.1:" + std::to_string(server.port()) + path)));
  }
  EXPECT_EQ(told, expected);
}

// Lists the hop paths from /hop/(count-1) down to /hop/0; Hops(3) gives /hop/2, /hop/1, /hop/0.
std::vector<std::string> Hops(int count) {
  std::vector<std::string> hops;
  for (int left = count - 1; left >= 0; --left) hops.push_back("/hop/" + std::to_string(left));
  return hops;
}

// Takes the list by value, so the caller's list is left as it was.
std::vector<std::string> Then(std::vector<std::string> hops, const std::string& last) {
  hops.push_back(last);
  return hops;
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, HttpRedirectTest,
    ::testing::Values(RedirectCase{"One", u"/moved", {"/hello"}, {1, 0}},
                      RedirectCase{"TenHopsAreTheMost", u"/hop/9", Then(Hops(9), "/hello"), {1, 0}},
                      RedirectCase{"AnEleventhFails", u"/hop/10", Hops(10), {0, net::kErrorRedirectFailed}},
                      RedirectCase{"AnotherSchemeFails", u"/to-ftp", {}, {0, net::kErrorRedirectFailed}}),
    [](const ::testing::TestParamInfo<RedirectCase>& info) { return info.param.name; });

// A redirect to another server takes the request's credentials no further;
// a redirect within the server keeps them.
TEST_F(HttpTransportTest, ARedirectedPostTakesItsCredentialsToItsOwnServerOnly) {
  // The handler runs on the servers' threads, so the record is guarded by mutex. Each entry is the
  // path followed by the Authorization value, or "-" when the header is absent.
  std::mutex mutex;
  std::vector<std::string> authorizations;  // "PATH AUTHORIZATION" per request
  const auto note = [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    authorizations.push_back(request.path + " " +
                             (request.has_header("Authorization") ? request.get_header_value("Authorization") : "-"));
    response.set_content("noted", kBinary);
  };
  LoopbackHttpServer other;
  other.server().Get("/landing", note);
  other.Start();
  LoopbackHttpServer server;
  // /away redirects to the other server with an absolute address and /home redirects to its own
  // /landing. Both answer POST with 302, and the follow is done as a GET, so /landing is routed
  // only for GET.
  server.server().Post("/away", [&](const httplib::Request& request, httplib::Response& response) {
    note(request, response);
    response.set_redirect("http://127.0.0.1:" + std::to_string(other.port()) + "/landing", 302);
  });
  server.server().Post("/home", [&](const httplib::Request& request, httplib::Response& response) {
    note(request, response);
    response.set_redirect("/landing", 302);
  });
  server.server().Get("/landing", note);
  server.Start();
  const std::string basic = "Basic dXNlcjpzZWNyZXQ=";  // user:secret
  // Each path gets a fresh root, connection and request. The credentials are given at Connect, and
  // the first request already carries them as Basic authorization.
  for (const char16_t* path : {u"/away", u"/home"}) {
    const net::HttpHandle root = OpenRoot();
    const net::HttpHandle connection =
        transport_->Connect(root, u"127.0.0.1", static_cast<uint16_t>(server.port()), u"user", u"secret");
    const net::HttpHandle request =
        transport_->OpenRequest(connection, u"POST", path, u"", net::kFlagFollowPostRedirect);
    // An empty span sends a POST with no body.
    ASSERT_EQ(transport_->Send(request, {}), net::kErrorIoPending);
    ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  }
  // Each loop pass waits for completion before the next request starts, so the four entries arrive
  // in this order: /away, the other server's /landing, /home, then its own /landing.
  std::lock_guard lock(mutex);
  EXPECT_EQ(authorizations,
            (std::vector<std::string>{"/away " + basic, "/landing -", "/home " + basic, "/landing " + basic}));
}

// One header query: which header, the buffer size in bytes going in, the error code expected back,
// the size expected afterwards, and the value.
struct HeaderCase {
  const char* name;
  const char16_t* path;
  uint32_t query;
  uint32_t buffer;
  uint32_t answer;
  uint32_t bufferAfter;
  std::u16string value;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class HttpHeaderTest : public HttpTransportTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HttpHeaderTest, AQueryAnswersTheValueOrWhyNot) {
  LoopbackHttpServer server;
  AddRoutes(server.server());
  server.Start();
  const HeaderCase& c = GetParam();
  const net::HttpHandle request = Send(server.port(), c.path);
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  // The size is passed in and out. On success it comes back as the value's bytes without the
  // terminator; when the buffer is short it comes back as the bytes needed, terminator included;
  // otherwise it is left as it was.
  uint32_t size = c.buffer;
  std::u16string value;
  EXPECT_EQ(transport_->QueryHeader(request, c.query, &size, &value), c.answer);
  EXPECT_EQ(size, c.bufferAfter);
  EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HttpHeaderTest,
    ::testing::Values(
        HeaderCase{"Present", u"/gzip", net::kQueryContentEncoding, 4096, 0, 8, u"gzip"},
        HeaderCase{"Length", u"/hello", net::kQueryContentLength, 4096, 0, 2, u"5"},
        HeaderCase{"Absent", u"/hello", net::kQueryETag, 4096, net::kErrorHeaderNotFound, 4096, u""},
        HeaderCase{"Unknown", u"/hello", 9999, 4096, net::kErrorHeaderNotFound, 4096, u""},
        HeaderCase{"TooLong", u"/long-type", net::kQueryContentType, 4096, net::kErrorInsufficientBuffer, 6002, u""},
        HeaderCase{"JustFits", u"/hello", net::kQueryContentLength, 4, 0, 2, u"5"},
        HeaderCase{"OneShort", u"/hello", net::kQueryContentLength, 3, net::kErrorInsufficientBuffer, 4, u""}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST_F(HttpTransportTest, AClosedPortCannotBeConnected) {
  // The server is started and then destroyed inside the inner scope, so nothing is listening on
  // its port when the request is sent.
  int port = 0;
  {
    LoopbackHttpServer gone;
    gone.Start();
    port = gone.port();
  }
  const net::HttpHandle request = Send(port, u"/hello");
  EXPECT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{0, net::kErrorCannotConnect}));
}

TEST_F(HttpTransportTest, AnUnknownNameIsNotResolved) {
  // Names under .invalid are reserved never to resolve, so the request fails at name resolution
  // and not at connecting.
  const net::HttpHandle request = Send(80, u"/hello", u"GET", 0, 60000, u"velora-test.invalid");
  EXPECT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{0, net::kErrorNameNotResolved}));
}

// A handler that holds its answer until the test lets it go (or the time
// given passes).
class Latch {
 public:
  // Returns when the latch is opened or when `longest` has passed, whichever comes first, and
  // gives no sign of which one it was; handlers rely on the time-out to go on.
  void Wait(std::chrono::milliseconds longest = TestDeadline()) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, longest, [&] { return open_; });
  }
  void Open() {
    // open_ is set under the mutex before notify_all, so a waiter that has not yet checked the
    // predicate still sees it and cannot miss the opening.
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// One silent-server case: the verb, the body sent, and the receive time-out in milliseconds, far
// below the handler's 3 s.
struct SilenceCase {
  const char* name;
  const char16_t* verb;
  std::string body;
  uint32_t timeoutMs;
};

void PrintTo(const SilenceCase& c, std::ostream* out) { *out << c.name; }

class HttpSilenceTest : public HttpTransportTest, public ::testing::WithParamInterface<SilenceCase> {};

// The server says nothing for 3 s, then answers: far longer than the time-out.
TEST_P(HttpSilenceTest, ASilentServerRunsIntoTheReceiveTimeoutWhateverWasSent) {
  const SilenceCase& c = GetParam();
  Latch latch;
  LoopbackHttpServer server;
  const auto silent = [&](const httplib::Request&, httplib::Response& response) {
    // The handler holds its answer for 3 s, well past either time-out, unless the latch opens
    // first.
    latch.Wait(std::chrono::seconds(3));
    response.set_content("late", kBinary);
  };
  server.server().Get("/slow", silent);
  server.server().Post("/slow", silent);
  server.Start();
  const net::HttpHandle request = SendWith(server.port(), u"/slow", c.verb, 0, c.timeoutMs, u"", c.body);
  // EXPECT rather than ASSERT, so latch.Open below always runs and the handler does not hold the
  // server for its full 3 s.
  EXPECT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{0, net::kErrorTimeout}));
  latch.Open();
}

INSTANTIATE_TEST_SUITE_P(Requests, HttpSilenceTest,
                         ::testing::Values(SilenceCase{"Get", u"GET", "", 1000},
                                           SilenceCase{"PostWithABody", u"POST", "MEID=&MSISDN=&NAI=", 300}),
                         [](const ::testing::TestParamInfo<SilenceCase>& info) { return info.param.name; });

// One deadline case: the request, the answer deadline in milliseconds (0 for none), and the error
// that should end it.
struct DeadlineCase {
  const char* name;
  const char16_t* verb;
  const char16_t* path;
  uint32_t flags;
  uint32_t deadlineMs;
  uint32_t ended;  // the error that ended the request, 0 for a whole answer
};

void PrintTo(const DeadlineCase& c, std::ostream* out) { *out << c.name; }

class HttpDeadlineTest : public HttpTransportTest, public ::testing::WithParamInterface<DeadlineCase> {};

// Servers that are never silent for as long as the receive time-out (60 s),
// yet take longer than the answer's deadline: only the deadline ends them.
TEST_P(HttpDeadlineTest, AnAnswerThatOutlastsItsDeadlineFailsHoweverSteadilyItComes) {
  const DeadlineCase& c = GetParam();
  Latch latch;
  // The latch and `ended` are declared before the server, so they outlive it while its handlers
  // still refer to them.
  std::atomic<bool> ended = false;
  LoopbackHttpServer server;
  // `bytes` is captured by value because the parameter is gone once trickle returns; the latch and
  // `ended` are shared by reference.
  const auto trickle = [&](size_t bytes) {
    return [&, bytes](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(bytes, kBinary, [&](size_t, size_t, httplib::DataSink& sink) {
        // The latch stays closed while the test runs, so each call waits its 20 ms and then sends
        // one byte. After the test sets `ended` and opens the latch, the call returns at once and
        // sends nothing, which stops the provider.
        latch.Wait(std::chrono::milliseconds(20));
        return !ended && sink.write("x", 1);
      });
    };
  };
  // Announces 100,000 bytes and sends one every 20 ms.
  server.server().Get("/trickle", trickle(100000));
  // Ten bytes, one every 20 ms: whole within 60 s.
  server.server().Get("/short", trickle(10));
  // Holds its headers until the latch opens, so the request has neither headers nor body when a
  // 300 ms deadline passes.
  server.server().Get("/held", [&](const httplib::Request&, httplib::Response& response) {
    latch.Wait();
    response.set_content("late", kBinary);
  });
  // 400 ms before its redirect to /short: each hop is within 500 ms, the
  // whole answer is not.
  server.server().Post("/slow-form", [&](const httplib::Request&, httplib::Response& response) {
    // 400 ms here plus about 200 ms for /short's ten bytes makes roughly 600 ms in all, past the
    // 500 ms deadline although each hop stays under it.
    latch.Wait(std::chrono::milliseconds(400));
    response.set_redirect("/short", 303);
  });
  server.Start();
  const net::HttpHandle root = OpenRoot();
  const net::HttpHandle connection =
      transport_->Connect(root, u"127.0.0.1", static_cast<uint16_t>(server.port()), u"", u"");
  const net::HttpHandle request = transport_->OpenRequest(connection, c.verb, c.path, u"", c.flags);
  ASSERT_NE(request, 0u);
  EXPECT_TRUE(transport_->SetReceiveTimeout(request, 60000));
  EXPECT_TRUE(transport_->SetAnswerDeadline(request, c.deadlineMs));
  ASSERT_EQ(transport_->Send(request, {}), net::kErrorIoPending);
  const std::optional<net::AsyncResult> headers = WaitFor(request, kNotifyRequestComplete);
  ASSERT_TRUE(headers.has_value());
  // A deadline that passes before the headers fails the completion itself; one that passes later
  // shows up only as the error that ends ReadAll.
  const uint32_t error = headers->result == 1 ? ReadAll(request).error : headers->error;
  EXPECT_EQ(error, c.ended);
  // `ended` is set before the latch opens, so a provider woken by the opening sees it and stops
  // instead of sending another byte.
  ended = true;
  latch.Open();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpDeadlineTest,
    ::testing::Values(DeadlineCase{"ATrickledBody", u"GET", u"/trickle", 0, 300, net::kErrorTimeout},
                      DeadlineCase{"HeadersThatNeverCome", u"GET", u"/held", 0, 300, net::kErrorTimeout},
                      DeadlineCase{"ARedirectedPostCountedAcrossItsHops",
                                   u"POST",
                                   u"/slow-form",
                                   net::kFlagFollowPostRedirect,
                                   500,
                                   net::kErrorTimeout},
                      DeadlineCase{"AnAnswerWithinItsDeadline", u"GET", u"/short", 0, 60000, 0},
                      DeadlineCase{"NoDeadline", u"GET", u"/short", 0, 0, 0}),
    [](const ::testing::TestParamInfo<DeadlineCase>& info) { return info.param.name; });

// What the server took at the end of a followed redirect.
struct Landed {
  // Each field holds the header's value, or "(none)" when the request did not carry it.
  std::string method;
  std::string contentType;
  std::string contentLength;
  // X-Kept is a header the program adds; it should survive the redirect whatever happens to the
  // body headers.
  std::string kept;  // a header of the program's that says nothing of the body
  std::string body;
};

struct PostRedirectCase {
  const char* name;
  int status;
  Landed landed;
};

void PrintTo(const PostRedirectCase& c, std::ostream* out) { *out << c.name; }

class HttpPostRedirectTest : public HttpTransportTest, public ::testing::WithParamInterface<PostRedirectCase> {};

// A POST redirected by 301, 302 or 303 goes on as a GET that announces no
// body; by 307 it goes on as the same POST.
TEST_P(HttpPostRedirectTest, TheFollowedRequestAnnouncesOnlyTheBodyItCarries) {
  const PostRedirectCase& c = GetParam();
  std::mutex mutex;
  std::optional<Landed> landed;
  LoopbackHttpServer server;
  // The POST to /form redirects with the case's status; the landing is routed for both GET and
  // POST because 307 keeps the method.
  server.server().Post("/form", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/landing", c.status);
  });
  const auto land = [&](const httplib::Request& request, httplib::Response& response) {
    const auto header = [&](const char* name) {
      return request.has_header(name) ? request.get_header_value(name) : std::string("(none)");
    };
    std::lock_guard lock(mutex);
    // The record is written under the mutex because the handler runs on a server thread and the
    // test reads it afterwards.
    landed = Landed{request.method, header("Content-Type"), header("Content-Length"), header("X-Kept"), request.body};
    response.set_content("landed", kBinary);
  };
  server.server().Get("/landing", land);
  server.server().Post("/landing", land);
  server.Start();
  // The body "MEID=&MSISDN=&NAI=" is 18 bytes, which matches the Content-Length the program gives
  // among its own headers.
  const net::HttpHandle request =
      SendWith(server.port(),
               u"/form",
               u"POST",
               net::kFlagFollowPostRedirect,
               60000,
               u"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 18\r\nX-Kept: yes\r\n",
               "MEID=&MSISDN=&NAI=");
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  // Exactly one redirect notification: the request is followed once and then lands.
  EXPECT_EQ(std::ranges::count(NotificationsOf(request), kNotifyRedirect), 1);
  EXPECT_EQ(ReadAll(request).bytes, "landed");
  std::lock_guard lock(mutex);
  ASSERT_TRUE(landed.has_value());
  EXPECT_EQ(landed->method, c.landed.method);
  EXPECT_EQ(landed->contentType, c.landed.contentType);
  EXPECT_EQ(landed->contentLength, c.landed.contentLength);
  EXPECT_EQ(landed->kept, c.landed.kept);
  EXPECT_EQ(landed->body, c.landed.body);
}

// Landing as a GET means no body and no Content-Type or Content-Length, but the program's X-Kept
// header is still there.
const Landed kLandedAsGet{"GET", "(none)", "(none)", "yes", ""};

INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpPostRedirectTest,
    ::testing::Values(PostRedirectCase{"MovedPermanently", 301, kLandedAsGet},
                      PostRedirectCase{"Found", 302, kLandedAsGet}, PostRedirectCase{"SeeOther", 303, kLandedAsGet},
                      PostRedirectCase{
                          "TemporaryRedirect",
                          307,
                          {"POST", "application/x-www-form-urlencoded", "18", "yes", "MEID=&MSISDN=&NAI="}}),
    [](const ::testing::TestParamInfo<PostRedirectCase>& info) { return info.param.name; });

TEST_F(HttpTransportTest, AServerClosingEarlyIsToldAndEndsTheBodyWithAnError) {
  LoopbackHttpServer server;
  server.server().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
    // The provider announces 100000 bytes, sends ten, and returns false on its next call, so the
    // connection closes with most of the announced body never sent.
    response.set_content_provider(100000, kBinary, [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;
      sink.write("0123456789", 10);
      return true;
    });
  });
  server.Start();
  const net::HttpHandle request = Send(server.port(), u"/cut");
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  const Body body = ReadAll(request);
  EXPECT_EQ(body.bytes, "0123456789");
  EXPECT_EQ(body.error, net::kErrorConnectionAborted);
  // The read may learn of the end before the closing is delivered.
  ASSERT_TRUE(WaitFor(request, net::kNotifyConnectionClosed));
  const std::vector<uint32_t> heard = NotificationsOf(request);
  const auto closing = std::ranges::find(heard, net::kNotifyClosingConnection);
  ASSERT_NE(closing, heard.end());
  // Closing the connection must be directly followed by its closed notification, with nothing
  // between them.
  EXPECT_EQ(*std::next(closing), net::kNotifyConnectionClosed);
}

TEST_F(HttpTransportTest, ARequestClosedMidBodyHearsTheCloseAndNothingAfter) {
  Latch latch;
  LoopbackHttpServer server;
  AddRoutes(server.server());
  // The first call sends ten bytes; every later call blocks on the latch and then returns false,
  // so the body stays open until the test is done.
  server.server().Get("/endless", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(kBinary, [&](size_t offset, httplib::DataSink& sink) {
      if (offset > 0) {
        latch.Wait();
        return false;
      }
      sink.write("first part", 10);
      return true;
    });
  });
  server.Start();
  const net::HttpHandle request = Send(server.port(), u"/endless");
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  uint8_t buffer[4];
  uint32_t read = 0;
  size_t completions = 1;
  // Each pending read ends with one more request-complete notification (the headers' one was the
  // first), so the count to wait for rises by one on each pass.
  while (transport_->Read(request, buffer, 4, &read) == net::kErrorIoPending) {
    ASSERT_TRUE(WaitFor(request, kNotifyRequestComplete, ++completions));
  }
  ASSERT_EQ(read, 4u);
  // Closing the request while its body is unfinished must announce the handle's closing, and the
  // handle then rejects any further read.
  ASSERT_TRUE(transport_->Close(request));
  ASSERT_TRUE(WaitFor(request, net::kNotifyHandleClosing));
  EXPECT_EQ(transport_->Read(request, buffer, 4, &read), net::kErrorInvalidHandle);
  // Notifications are delivered one after another: once another request has
  // been answered, nothing of the closed one is still on its way.
  const net::HttpHandle sentinel = Send(server.port(), u"/hello");
  ASSERT_TRUE(WaitFor(sentinel, kNotifyRequestComplete));
  // The server's handler is freed only after the sentinel has come back, so the closed request
  // cannot yet have seen its connection end.
  latch.Open();
  const std::vector<uint32_t> heard = NotificationsOf(request);
  ASSERT_FALSE(heard.empty());
  // The handle-closing notification is the last thing the closed request hears, and it is heard
  // only once.
  EXPECT_EQ(heard.back(), net::kNotifyHandleClosing);
  EXPECT_EQ(std::ranges::count(heard, net::kNotifyHandleClosing), 1);
}

// One broken reply: the bytes the raw server sends, whether it resets the connection, the
// completion error expected, and whether the two connection-closing notifications come first.
struct BrokenReplyCase {
  const char* name;
  std::string reply;
  bool reset;
  uint32_t error;
  bool closedEarly;  // 50 and 51 come before the error
};

void PrintTo(const BrokenReplyCase& c, std::ostream* out) { *out << c.name; }

class HttpBrokenReplyTest : public HttpTransportTest, public ::testing::WithParamInterface<BrokenReplyCase> {};

TEST_P(HttpBrokenReplyTest, AReplyThatIsNoResponseFailsTheRequestWithItsCode) {
  const BrokenReplyCase& c = GetParam();
  // The server is given the reply text and the reset flag; the request is sent to it as though it
  // were an HTTP server.
  RawReplyServer server(c.reply, c.reset);
  const net::HttpHandle request = Send(server.port(), u"/hello");
  EXPECT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{0, c.error}));
  std::vector<uint32_t> expected = {kNotifyConnectingToServer, kNotifyConnectedToServer, kNotifySendingRequest};
  // An empty reply, whether closed or reset, brings the closing and closed notifications before
  // the failure. A reply that is not HTTP fails without them.
  if (c.closedEarly) expected.insert(expected.end(), {net::kNotifyClosingConnection, net::kNotifyConnectionClosed});
  expected.push_back(kNotifyRequestComplete);
  EXPECT_EQ(NotificationsOf(request), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpBrokenReplyTest,
    ::testing::Values(BrokenReplyCase{"Nothing", "", false, net::kErrorConnectionAborted, true},
                      BrokenReplyCase{"Reset", "", true, net::kErrorConnectionReset, true},
                      BrokenReplyCase{
                          "NotHttp", "SSH-2.0-OpenSSH\r\n\r\n", false, net::kErrorInvalidServerResponse, false}),
    [](const ::testing::TestParamInfo<BrokenReplyCase>& info) { return info.param.name; });

// One cookie case: the request flags used for both requests, and the Cookie header the second one
// should carry.
struct CookieCase {
  const char* name;
  uint32_t flags;
  std::string sent;  // the Cookie header the second request carries
};

void PrintTo(const CookieCase& c, std::ostream* out) { *out << c.name; }

class HttpCookieTest : public HttpTransportTest, public ::testing::WithParamInterface<CookieCase> {};

TEST_P(HttpCookieTest, OneJarServesEveryRequestThatAllowsCookies) {
  LoopbackHttpServer server;
  // /set stores a cookie for path /, and /get echoes back whatever Cookie header it received;
  // httplib gives "" when the header is absent.
  server.server().Get("/set", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "session=42; Path=/");
    response.set_content("", kBinary);
  });
  server.server().Get("/get", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.get_header_value("Cookie"), kBinary);
  });
  server.Start();
  const net::HttpHandle set = Send(server.port(), u"/set", u"GET", GetParam().flags);
  ASSERT_EQ(WaitFor(set, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  // The first answer is read to its end before the second request is sent, so the two requests
  // never overlap.
  ASSERT_EQ(ReadAll(set).error, 0u);
  // Another root, as another request of the program opens it.
  const net::HttpHandle get = Send(server.port(), u"/get", u"GET", GetParam().flags);
  ASSERT_EQ(WaitFor(get, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  EXPECT_EQ(ReadAll(get).bytes, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Jar, HttpCookieTest,
                         ::testing::Values(CookieCase{"Allowed", 0, "session=42"},
                                           CookieCase{"NoCookies", net::kFlagNoCookies, ""}),
                         [](const ::testing::TestParamInfo<CookieCase>& info) { return info.param.name; });

// One proxy text format, built from the proxy server's port.
struct ProxyCase {
  const char* name;
  std::u16string (*proxy)(int port);
};

void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.name; }

class HttpProxyTest : public HttpTransportTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(HttpProxyTest, ARootWithAnHttpProxySendsEveryRequestThroughIt) {
  std::mutex mutex;
  std::string target;
  LoopbackHttpServer proxy;
  // The ".*" route catches any path. request.target is the request line's target, which a proxy
  // receives in absolute form.
  proxy.server().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    target = request.target;
    response.set_content("proxied", kBinary);
  });
  proxy.Start();
  const net::HttpHandle root = OpenRoot(GetParam().proxy(proxy.port()));
  // The destination host never resolves, so an answer can only come through the proxy. The test
  // checks that the target carries the host, the port and the query unchanged.
  const net::HttpHandle connection = transport_->Connect(root, u"velora-test.invalid", 8080, u"", u"");
  const net::HttpHandle request = transport_->OpenRequest(connection, u"GET", u"/page?x=1", u"", 0);
  ASSERT_EQ(transport_->Send(request, {}), net::kErrorIoPending);
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  EXPECT_EQ(ReadAll(request).bytes, "proxied");
  std::lock_guard lock(mutex);
  EXPECT_EQ(target, "http://velora-test.invalid:8080/page?x=1");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HttpProxyTest,
    ::testing::Values(
        ProxyCase{"HostAndPort", [](int port) { return u"127.0.0.1:" + ce::Utf8ToUtf16(std::to_string(port)); }},
        ProxyCase{"HttpUrl", [](int port) { return u"http://127.0.0.1:" + ce::Utf8ToUtf16(std::to_string(port)); }}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return info.param.name; });

// One SOCKS proxy text and the request line the proxy should record, without the port.
struct SocksCase {
  const char* name;
  std::u16string (*proxy)(int port);
  std::string request;  // as the proxy heard it, with the server's port after it
};

void PrintTo(const SocksCase& c, std::ostream* out) { *out << c.name; }

class HttpSocksTest : public HttpTransportTest, public ::testing::WithParamInterface<SocksCase> {};

TEST_P(HttpSocksTest, ARootWithASocksProxyConnectsThroughIt) {
  LoopbackHttpServer server;
  AddRoutes(server.server());
  server.Start();
  LoopbackSocksServer socks;
  const net::HttpHandle root = OpenRoot(GetParam().proxy(socks.port()));
  // Connecting to "localhost" makes the difference visible: SOCKS4 records it as an address
  // resolved on this side, while SOCKS5 records the name as given.
  const net::HttpHandle connection =
      transport_->Connect(root, u"localhost", static_cast<uint16_t>(server.port()), u"", u"");
  const net::HttpHandle request = transport_->OpenRequest(connection, u"GET", u"/hello", u"", 0);
  ASSERT_EQ(transport_->Send(request, {}), net::kErrorIoPending);
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), (net::AsyncResult{1, 0}));
  EXPECT_EQ(ReadAll(request).bytes, "hello");
  // The proxy records exactly one request, of the form "<version> <host>:<port>".
  EXPECT_EQ(socks.Requests(), std::vector<std::string>{GetParam().request + ":" + std::to_string(server.port())});
}

// The port as UTF-16 decimal text, for building proxy strings.
std::u16string PortText(int port) { return ce::Utf8ToUtf16(std::to_string(port)); }

INSTANTIATE_TEST_SUITE_P(
    Texts, HttpSocksTest,
    ::testing::Values(
        // SOCKS4 carries an address: the name is resolved here.
        SocksCase{"Socks4AsThePlatformNamesIt",
                  [](int port) { return u"socks=127.0.0.1:" + PortText(port); },
                  "socks4 127.0.0.1"},
        SocksCase{"Socks4Url", [](int port) { return u"socks4://127.0.0.1:" + PortText(port); }, "socks4 127.0.0.1"},
        // SOCKS5 takes the name to the proxy.
        SocksCase{"Socks5Url", [](int port) { return u"socks5://127.0.0.1:" + PortText(port); }, "socks5 localhost"}),
    [](const ::testing::TestParamInfo<SocksCase>& info) { return info.param.name; });

// One certificate case: whether the device names the self-signed certificate as its CA file, and
// the completion result expected.
struct TlsCase {
  const char* name;
  bool trusted;  // the device names the certificate's file as its CA file
  net::AsyncResult result;
};

void PrintTo(const TlsCase& c, std::ostream* out) { *out << c.name; }

class HttpTlsTest : public HttpTransportTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(HttpTlsTest, ACertificateIsAlwaysVerified) {
  // The certificate and key files are written under the device directory; the same files make the
  // loopback server speak TLS.
  const TlsFiles tls = MakeSelfSignedCertificate(device_.path());
  if (GetParam().trusted) {
    // The CA file is named through the CAFile value under the device's network key; when it is
    // absent, the self-signed certificate has no issuer to verify against.
    ASSERT_TRUE(SUCCEEDED(
        RegistrySetString(HKEY_LOCAL_MACHINE, net::kDeviceNetKey, u"CAFile", tls.certificate.u16string().c_str())));
  }
  LoopbackHttpServer server(tls);
  AddRoutes(server.server());
  server.Start();
  // kFlagSecure makes the request use TLS; without trust the handshake fails with kErrorInvalidCa
  // before any headers arrive.
  const net::HttpHandle request = Send(server.port(), u"/hello", u"GET", net::kFlagSecure);
  ASSERT_EQ(WaitFor(request, kNotifyRequestComplete), GetParam().result);
  // A body is read only for a successful completion; a failed request has nothing to read.
  if (GetParam().result.result == 1) {
    EXPECT_EQ(ReadAll(request).bytes, "hello");
  }
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpTlsTest,
                         ::testing::Values(TlsCase{"Unknown", false, {0, net::kErrorInvalidCa}},
                                           TlsCase{"Trusted", true, {1, 0}}),
                         [](const ::testing::TestParamInfo<TlsCase>& info) { return info.param.name; });

// The process's transport is one, and its thread ends with the process:
// this test program's exit would hang otherwise.
TEST_F(DeviceTest, TheProcessHasOneTransportThatAnswersRequests) {
  // The test uses DeviceTest rather than the fixture, so it works with the process-wide transport
  // and records into its own local state.
  net::HttpTransport& transport = net::ProcessHttpTransport();
  // A second call returns the same object, not a new transport.
  EXPECT_EQ(&net::ProcessHttpTransport(), &transport);
  LoopbackHttpServer server;
  AddRoutes(server.server());
  server.Start();
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint32_t> heard;
  const net::HttpHandle root = transport.Open(std::nullopt);
  // The callback refers to locals of this test, so it must not be called once the test returns;
  // closing the root below ensures that.
  transport.SetStatusCallback(root,
                              [&](net::HttpHandle, uint32_t notification, net::AsyncResult, std::span<const uint8_t>) {
                                std::lock_guard lock(mutex);
                                heard.push_back(notification);
                                changed.notify_all();
                              });
  const net::HttpHandle connection =
      transport.Connect(root, u"127.0.0.1", static_cast<uint16_t>(server.port()), u"", u"");
  const net::HttpHandle request = transport.OpenRequest(connection, u"GET", u"/hello", u"", 0);
  ASSERT_EQ(transport.Send(request, {}), net::kErrorIoPending);
  // Answers true when at least `count` of the notification have arrived before the deadline, and
  // false when time ran out first.
  const auto heardAtLeast = [&](uint32_t notification, long count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, TestDeadline(), [&] { return std::ranges::count(heard, notification) >= count; });
  };
  EXPECT_TRUE(heardAtLeast(kNotifyRequestComplete, 1));
  // Closed, so that nothing reaches this test's callback once it has gone.
  ASSERT_TRUE(transport.Close(root));
  // Three closings: the request, the connection and the root.
  EXPECT_TRUE(heardAtLeast(net::kNotifyHandleClosing, 3));
}

}  // namespace
}  // namespace velora::testing
