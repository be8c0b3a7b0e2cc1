// Web requests over the client: a memory request holds the body (up to its
// cap, still completing beyond it), a response only once completed, and one
// destroyed after Begin is cancelled without a word.
#include <gtest/gtest.h>

#include "services/net/http/memory_web_request.h"
#include "tests/services/net/http/compressed.h"
#include "tests/services/net/http/http_client_fixture.h"

namespace velora::testing {
namespace {

class WebRequestTest : public HttpClientTest {
 protected:
  void SetUp() override {
    HttpClientTest::SetUp();
    port_ = AddServer([this](httplib::Server& server) {
              server.Get("/forty", [](const httplib::Request&, httplib::Response& response) {
                response.set_content(std::string(40, '4'), "text/plain");
              });
              server.Get("/six-megabytes", [](const httplib::Request&, httplib::Response& response) {
                response.set_content(std::string(6'000'000, '6'), "application/octet-stream");
              });
              server.Get("/six-megabytes-gzipped", [](const httplib::Request&, httplib::Response& response) {
                response.set_header("Content-Encoding", "gzip");
                response.set_content(Compressed(std::string(6'000'000, '\0'), 31), "application/octet-stream");
              });
              server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
                gate_.Wait();
                response.set_content("held", "text/plain");
              });
            }).port();
  }

  zentrix::WebURL WebUrl(const std::string& path) {
    return zentrix::WebURL(Velora::string::__UTF8ToBString(Url(port_, path).c_str()));
  }

  int port_ = 0;
};

struct MemoryCase {
  const char* path;
  size_t length;
  size_t capacity;
  bool failed;
};

class MemoryWebRequestTest : public WebRequestTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryWebRequestTest, TheBodyInMemory) {
  const MemoryCase& c = GetParam();
  boost::intrusive_ptr<HTTP::MemoryWebRequest> request = new HTTP::MemoryWebRequest(&Client(), WebUrl(c.path));
  std::vector<Status::Value> heard;
  request->Begin([&](HTTP::RequestID, Status::Value status) { heard.push_back(status); });
  EXPECT_EQ(request->GetResponse(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !heard.empty() && Status::IsFinal(heard.back()); }));
  EXPECT_EQ(heard.back(), Status::Completed);
  const std::shared_ptr<HTTP::MemoryWebResponse> response = request->GetResponse();
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->GetHeaders().statusCode, 200);
  EXPECT_EQ(response->GetStream()->GetLength(), c.length);
  EXPECT_EQ(response->GetStream()->GetCapacity(), c.capacity);
  EXPECT_EQ(response->GetStream()->fail(), c.failed);
}

INSTANTIATE_TEST_SUITE_P(Bodies, MemoryWebRequestTest,
                         ::testing::Values(MemoryCase{"/forty", 40, 64, false},
                                           MemoryCase{"/six-megabytes", 5'000'000, 5'000'000, true}));

// A few kilobytes may inflate to any size: beyond the stream's cap the
// request fails instead of completing with a cut body.
TEST_F(WebRequestTest, ADecodedBodyBeyondTheCapFailsTheRequest) {
  boost::intrusive_ptr<HTTP::MemoryWebRequest> request =
      new HTTP::MemoryWebRequest(&Client(), WebUrl("/six-megabytes-gzipped"));
  std::vector<Status::Value> heard;
  request->Begin([&](HTTP::RequestID, Status::Value status) { heard.push_back(status); });
  ASSERT_TRUE(PumpUntil([&] { return !heard.empty() && Status::IsFinal(heard.back()); }));
  EXPECT_EQ(heard.back(), Status::Failed);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Status::Failed), 1);
  EXPECT_EQ(request->GetResponse(), nullptr);
}

TEST_F(WebRequestTest, DestroyingARequestAfterBeginCancelsItSilently) {
  std::vector<Status::Value> heard;
  {
    HTTP::WebRequest request(&Client(), std::make_shared<std::ostringstream>(), WebUrl("/held"));
    request.Begin([&](HTTP::RequestID, Status::Value status) { heard.push_back(status); });
    ASSERT_TRUE(PumpUntil([&] { return !heard.empty() && heard.back() == Status::SendingRequest; }));
  }
  const size_t heardBefore = heard.size();
  // The next request to the server starts only once the first is gone; its
  // end is the sentinel for anything the destroyed one might still hear.
  Heard next;
  Submit(Info(Url(port_, "/forty")), next);
  ASSERT_TRUE(WaitEnded(next));
  EXPECT_EQ(next.statuses.back(), Status::Completed);
  EXPECT_EQ(heard.size(), heardBefore);
  EXPECT_EQ(Client().ActiveCount(), 0u);
}

}  // namespace
}  // namespace velora::testing
