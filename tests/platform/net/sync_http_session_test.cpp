/*
 * Checks net::SyncHttpSession against a loopback HTTP server whose routes answer with text, a
 * 5000-byte body, a 503, and a reply held until the fixture releases it. Each test opens a session
 * on that server's origin, calls Get with a byte limit and checks the reply's error, status and
 * body, and in some tests the step it reached. A parameterized suite drives the optional callback
 * that Get calls with the status between sending and reading. That suite points the session at a
 * RawReplyServer wherever the reply bytes must be exact.
 */
#include "platform/net/sync_http_session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http_transport.h"
#include "tests/platform/net/raw_reply_server.h"
#include "tests/support/device_fixture.h"
#include "tests/support/net/loopback_http_server.h"

namespace {

using velora::testing::LoopbackHttpServer;
using velora::testing::RawReplyServer;

// A loopback server with a route of each kind the session meets; the held
// route answers once the test lets it go.
class SyncHttpSessionTest : public velora::testing::DeviceTest {
 protected:
  SyncHttpSessionTest() {
    server_.server().Get("/text", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("reply to " + request.get_param_value("q"), "text/plain");
    });
    server_.server().Get("/long", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(5000, 'x'), "text/plain");
    });
    server_.server().Get("/busy", [](const httplib::Request&, httplib::Response& response) {
      response.status = 503;
      response.set_content("busy", "text/plain");
    });
    // The handler blocks the server thread until Release; the predicate keeps a Release that came
    // before the wait from being missed.
    server_.server().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return released; });
      response.set_content("late", "text/plain");
    });
    server_.Start();
  }
  // Wakes any still-held handler before the members are destroyed, so stopping server_ does not
  // wait for ever.
  ~SyncHttpSessionTest() override { Release(); }

  void Release() {
    std::lock_guard lock(mutex_);
    released = true;
    released_.notify_all();
  }

  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

  std::mutex mutex_;
  std::condition_variable released_;
  bool released = false;
  // Declared after the mutex and condition variable, so it is destroyed first, while a held
  // handler may still use them.
  LoopbackHttpServer server_;
};

TEST_F(SyncHttpSessionTest, AnswersStatusAndBody) {
  net::SyncHttpSession session(Origin(), {});
  // %26 is an escaped ampersand, so the server reads q as "a&b" instead of splitting it into two
  // parameters.
  const net::SyncHttpReply reply = session.Get("/text?q=a%26b", 2047);
  EXPECT_EQ(reply.error, 0u);
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "reply to a&b");
}

TEST_F(SyncHttpSessionTest, ServerErrorIsAStatusNotAnError) {
  net::SyncHttpSession session(Origin(), {});
  const net::SyncHttpReply reply = session.Get("/busy", 2047);
  // An HTTP error status leaves error at 0; only the status carries the 503.
  EXPECT_EQ(reply.error, 0u);
  EXPECT_EQ(reply.status, 503u);
}

TEST_F(SyncHttpSessionTest, KeepsAtMostTheBytesAskedFor) {
  net::SyncHttpSession session(Origin(), {});
  const net::SyncHttpReply reply = session.Get("/long", 2047);
  EXPECT_EQ(reply.error, 0u);
  EXPECT_EQ(reply.status, 200u);
  // The route serves 5000 bytes, and with a limit of 2047 exactly the first 2047 are kept.
  EXPECT_EQ(reply.body, std::string(2047, 'x'));
}

TEST_F(SyncHttpSessionTest, ReusesItsConnection) {
  // A server that keeps connections open (the shared one closes each after
  // its first request so that stopping it never waits).
  LoopbackHttpServer keeping;
  // Up to two requests share one connection, idle for at most one second between them.
  keeping.server().set_keep_alive_max_count(2);
  keeping.server().set_keep_alive_timeout(1);
  keeping.server().Get("/port", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(std::to_string(request.remote_port), "text/plain");
  });
  keeping.Start();
  net::SyncHttpSession session("http://127.0.0.1:" + std::to_string(keeping.port()), {});
  const std::string first = session.Get("/port", 2047).body;
  EXPECT_FALSE(first.empty());
  // The body is the client's port as the server saw it, so the same port on the second request
  // shows that the same connection carried it.
  EXPECT_EQ(session.Get("/port", 2047).body, first);
}

TEST_F(SyncHttpSessionTest, RefusedConnectionIsCannotConnect) {
  int port = 0;
  {
    LoopbackHttpServer closed;
    closed.Start();
    // Once closed goes out of scope nothing listens on its port, so the connection is refused.
    port = closed.port();
  }
  net::SyncHttpSession session("http://127.0.0.1:" + std::to_string(port), {});
  EXPECT_EQ(session.Get("/text", 2047).error, net::kErrorCannotConnect);
}

TEST_F(SyncHttpSessionTest, ServerThatDoesNotAnswerTimesOut) {
  // The held route answers only on Release, so with 300 ms as the second timeout the request must
  // run out of time with an empty body.
  net::SyncHttpSession session(Origin(),
                               net::SyncHttpTimeouts{std::chrono::seconds(5), std::chrono::milliseconds(300)});
  const net::SyncHttpReply reply = session.Get("/held", 2047);
  EXPECT_EQ(reply.error, net::kErrorTimeout);
  EXPECT_EQ(reply.body, "");
}

TEST_F(SyncHttpSessionTest, ConcurrentWorkersEachGetTheirOwnReply) {
  net::SyncHttpSession session(Origin(), {});
  // Each worker writes only its own slot, so no lock is needed, and each body must echo its own
  // query.
  std::vector<std::string> bodies(8);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < bodies.size(); ++i) {
    workers.emplace_back([&, i] { bodies[i] = session.Get("/text?q=" + std::to_string(i), 2047).body; });
  }
  for (std::thread& worker : workers) worker.join();
  for (size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i], "reply to " + std::to_string(i));
}

TEST_F(SyncHttpSessionTest, AnAddressTooLongToTakeFailsBeforeAnythingIsSent) {
  net::SyncHttpSession session(Origin(), {});
  bool heard = false;
  // An eight-million-character query is refused while opening the request, so the status callback
  // is never called.
  const net::SyncHttpReply reply = session.Get("/text?q=" + std::string(8'000'000, 'x'), 2047, [&](uint32_t) {
    heard = true;
    return true;
  });
  EXPECT_NE(reply.error, 0u);
  EXPECT_EQ(reply.reached, net::SyncHttpStep::Open);
  EXPECT_FALSE(heard);
  // The session serves the next request as before.
  EXPECT_EQ(session.Get("/text?q=y", 2047).body, "reply to y");
}

// What the step between sending and reading hears, and what its answer and
// the server make of the reply.
struct HeadersStepCase {
  const char* what;
  // Empty raw bytes make a server that reads the request, sends nothing and closes.
  std::optional<std::string> raw;  // the bytes a raw server answers; none: the session's own server
  const char* path;
  bool readOn;  // the step's answer
  // The statuses the callback was called with, in order; empty when it was never called.
  std::vector<uint32_t> heard;
  // Whether the reply's error is non-zero.
  bool failed;
  net::SyncHttpStep reached;
  // Expected reply.stopped: true when the callback's false answer left the body unread.
  bool stopped;
  std::string body;
};

class SyncHttpHeadersStepTest : public SyncHttpSessionTest, public ::testing::WithParamInterface<HeadersStepCase> {};

TEST_P(SyncHttpHeadersStepTest, ComesBetweenSendingAndReading) {
  const HeadersStepCase& c = GetParam();
  std::optional<RawReplyServer> raw;
  // The raw server closes gently here, never with a reset.
  if (c.raw) raw.emplace(*c.raw, false);
  net::SyncHttpSession session(raw ? "http://127.0.0.1:" + std::to_string(raw->port()) : Origin(), {});
  std::vector<uint32_t> heard;
  const net::SyncHttpReply reply = session.Get(c.path, 2047, [&](uint32_t status) {
    heard.push_back(status);
    return c.readOn;
  });
  EXPECT_EQ(heard, c.heard);
  EXPECT_EQ(reply.error != 0, c.failed) << reply.error;
  EXPECT_EQ(reply.reached, c.reached);
  EXPECT_EQ(reply.stopped, c.stopped);
  EXPECT_EQ(reply.body, c.body);
}

// A false answer on the 503 stops with no error and no body; the 100 Continue is passed over, so
// the callback hears only 200; a Content-Length of 100 with five bytes sent fails while reading
// and keeps no body; an empty reply fails while sending, before any status. Each case is named by
// its what field.
INSTANTIATE_TEST_SUITE_P(
    Steps, SyncHttpHeadersStepTest,
    ::testing::Values(
        HeadersStepCase{
            "ReadWhole", std::nullopt, "/text?q=x", true, {200}, false, net::SyncHttpStep::Read, false, "reply to x"},
        HeadersStepCase{
            "ServerErrorLeftUnread", std::nullopt, "/busy", false, {503}, false, net::SyncHttpStep::Read, true, ""},
        HeadersStepCase{"InterimResponsePassedOver",
                        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
                        "/",
                        true,
                        {200},
                        false,
                        net::SyncHttpStep::Read,
                        false,
                        "ok"},
        HeadersStepCase{"BodyCutShortFailsWhileReading",
                        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort",
                        "/",
                        true,
                        {200},
                        true,
                        net::SyncHttpStep::Read,
                        false,
                        ""},
        HeadersStepCase{
            "NothingAnsweredFailsWhileSending", "", "/", true, {}, true, net::SyncHttpStep::Send, false, ""}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
