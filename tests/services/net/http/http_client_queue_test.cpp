// One active request per server: a second request to the same host (in any
// case) and port waits without a report until the first ends, while another
// port starts at once; cancelling, from outside or from the request's own
// callback, starts the next; a callback that throws fails only its request.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/services/net/http/http_client_fixture.h"

namespace velora::testing {
namespace {

class HttpClientQueueTest : public HttpClientTest {
 protected:
  void SetUp() override {
    HttpClientTest::SetUp();
    const auto routes = [this](httplib::Server& server) {
      server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
        gate_.Wait();
        response.set_content("held", "text/plain");
      });
      server.Get("/quick", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("quick", "text/plain");
      });
    };
    first_ = AddServer(routes).port();
    second_ = AddServer(routes).port();
  }

  int first_ = 0;
  int second_ = 0;
};

struct QueueCase {
  const char* name;
  const char* heldHost;
  const char* nextHost;
  bool otherPort;
  bool queued;  // the next request waits for the held one
};

class QueueTest : public HttpClientQueueTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueTest, TheNextRequestWaitsOnlyForItsOwnServer) {
  const QueueCase& c = GetParam();
  Heard held, next;
  Submit(Info(Url(first_, "/held", c.heldHost)), held);
  const HTTP::RequestID nextId = Submit(Info(Url(c.otherPort ? second_ : first_, "/quick", c.nextHost)), next);
  ASSERT_TRUE(WaitFor(held, Status::SendingRequest));
  if (c.queued) {
    EXPECT_EQ(Client().GetStatus(nextId), Status::Prewaiting);
    gate_.Open();
    ASSERT_TRUE(WaitEnded(next));
    // It started only once the held one was over, and said nothing before.
    EXPECT_TRUE(held.Ended());
    EXPECT_EQ(next.statuses.front(), Status::WaitingForConnection);
  } else {
    ASSERT_TRUE(WaitEnded(next));
    EXPECT_FALSE(held.Ended());
    gate_.Open();
    ASSERT_TRUE(WaitEnded(held));
  }
  EXPECT_EQ(next.statuses.back(), Status::Completed);
  EXPECT_EQ(held.statuses.back(), Status::Completed);
}

INSTANTIATE_TEST_SUITE_P(Servers, QueueTest,
                         ::testing::Values(QueueCase{"SameHostAndPort", "127.0.0.1", "127.0.0.1", false, true},
                                           QueueCase{"AnotherPort", "127.0.0.1", "127.0.0.1", true, false},
                                           QueueCase{"HostInAnotherCase", "LOCALHOST", "localhost", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientQueueTest, ACancelledRequestHearsNothingAndTheNextStarts) {
  Heard held, next;
  const HTTP::RequestID heldId = Submit(Info(Url(first_, "/held")), held);
  Submit(Info(Url(first_, "/quick")), next);
  ASSERT_TRUE(WaitFor(held, Status::SendingRequest));
  const size_t heardBefore = held.statuses.size();
  Client().CancelRequest(heldId);
  // The next request's end is the sentinel for anything the cancelled one
  // might still have heard.
  ASSERT_TRUE(WaitEnded(next));
  EXPECT_EQ(next.statuses.back(), Status::Completed);
  EXPECT_EQ(held.statuses.size(), heardBefore);
  EXPECT_EQ(Client().GetStatus(heldId), Status::Cancelled);
}

TEST_F(HttpClientQueueTest, ARequestCancelledFromItsOwnCallbackStaysListedUntilTheNotificationIsHandled) {
  Heard next;
  std::vector<Status::Value> heard;
  size_t listedDuringCallback = 0;
  HTTP::RequestID id = 0;
  id = Client().SubmitRequest(
      Info(Url(first_, "/held")),
      [&](HTTP::RequestID, Status::Value status) {
        heard.push_back(status);
        if (status != Status::ConnectingToServer) return;
        Client().CancelRequest(id);
        listedDuringCallback = Client().ActiveCount();
      },
      {},
      std::make_shared<std::ostringstream>());
  Submit(Info(Url(first_, "/quick")), next);
  ASSERT_TRUE(WaitEnded(next));
  // The cancelled one and the next one, which the cancel started.
  EXPECT_EQ(listedDuringCallback, 2u);
  EXPECT_EQ(heard.back(), Status::ConnectingToServer);
  EXPECT_EQ(Client().ActiveCount(), 0u);
}

TEST_F(HttpClientQueueTest, ACallbackThatThrowsFailsItsRequestOnceAndTheClientGoesOn) {
  std::vector<Status::Value> heard;
  Client().SubmitRequest(
      Info(Url(first_, "/quick")),
      [&](HTTP::RequestID, Status::Value status) {
        heard.push_back(status);
        if (status == Status::ReceivingResponse) throw std::runtime_error("a listener's fault");
      },
      {},
      std::make_shared<std::ostringstream>());
  Heard after;
  Submit(Info(Url(first_, "/quick")), after);
  ASSERT_TRUE(WaitEnded(after));
  EXPECT_EQ(after.statuses.back(), Status::Completed);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), Status::Failed);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Status::Failed), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Status::Completed), 0);
}

}  // namespace
}  // namespace velora::testing
