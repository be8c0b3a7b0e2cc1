// The client's log lines that name requests: each handled notification names
// its request's URL, and a request that ends lists the requests looked at
// while the next one of its server is sought. A password never shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/net/http/http_client_fixture.h"
#include "tests/support/foundation/log_capture.h"

namespace velora::testing {
namespace {

// The texts of the lines that begin with one of the prefixes, in order.
std::vector<std::u16string> LinesBeginningWith(const std::vector<LogLine>& lines,
                                               const std::vector<std::u16string>& prefixes) {
  std::vector<std::u16string> texts;
  for (const LogLine& line : lines) {
    for (const std::u16string& prefix : prefixes) {
      if (line.text.starts_with(prefix)) {
        texts.push_back(line.text);
        break;
      }
    }
  }
  return texts;
}

std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class HttpClientLogTest : public HttpClientTest {
 protected:
  void SetUp() override {
    HttpClientTest::SetUp();
    port_ = AddServer([this](httplib::Server& server) {
              server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
                gate_.Wait();
                response.set_content("held", "text/plain");
              });
              server.Get("/quick", [](const httplib::Request&, httplib::Response& response) {
                response.set_content("quick", "text/plain");
              });
            }).port();
    Client().SetLogger(capture_.Channel(u"HTTP"));
  }

  LogCapture capture_;
  int port_ = 0;
};

TEST_F(HttpClientLogTest, AnEndedRequestListsTheRequestsUpToTheNextOfItsServer) {
  const std::string held = Url(port_, "/held");
  const std::string next = Url(port_, "/quick");
  const std::string last = Url(port_, "/quick?n=2");
  Heard heldHeard, nextHeard, lastHeard;
  Submit(Info(held), heldHeard);
  Submit(Info(next), nextHeard);
  Submit(Info(last), lastHeard);
  ASSERT_TRUE(WaitFor(heldHeard, Status::SendingRequest));
  gate_.Open();
  ASSERT_TRUE(WaitEnded(lastHeard));
  ASSERT_EQ(nextHeard.statuses.back(), Status::Completed);

  const std::u16string server = u"127.0.0.1 " + Utf16(std::to_string(port_));
  const auto entry = [&server](const std::string& url, int status) {
    return u"List entry: " + server + u" " + Utf16(url) + u" status " + Utf16(std::to_string(status));
  };
  const auto length = [](const std::string& url) {
    return u"length of tostring: " + Utf16(std::to_string(url.size()));
  };
  // The walk stops at the first request waiting its turn: the last one is
  // not looked at while the held one ends.
  const std::vector<std::u16string> expected = {
      u"Activating next request " + server,
      length(held),
      entry(held, Status::Completed),
      entry(next, Status::Prewaiting),
      u"found a matching prewaiting request, activating",
      u"Activating next request " + server,
      length(next),
      entry(next, Status::Completed),
      entry(last, Status::Prewaiting),
      u"found a matching prewaiting request, activating",
      u"Activating next request " + server,
      length(last),
      entry(last, Status::Completed),
  };
  EXPECT_EQ(LinesBeginningWith(capture_.Lines(),
                               {u"Activating next request ", u"length of tostring: ", u"List entry: ", u"found a "}),
            expected);
}

TEST_F(HttpClientLogTest, NotificationsNameTheirRequestsUrlWithoutItsPassword) {
  const std::string url = "http://alice:s3cret@127.0.0.1:" + std::to_string(port_) + "/quick";
  const std::u16string logged = u"http://alice:***@127.0.0.1:" + Utf16(std::to_string(port_)) + u"/quick";
  Heard heard;
  Submit(Info(url), heard);
  ASSERT_TRUE(WaitEnded(heard));
  ASSERT_EQ(heard.statuses.back(), Status::Completed);

  const std::vector<LogLine> lines = capture_.Lines();
  const std::vector<std::u16string> paths = LinesBeginningWith(lines, {u"path is "});
  // One for each notification matched to the request.
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.size(), LinesBeginningWith(lines, {u"requestid is "}).size());
  for (const std::u16string& path : paths) EXPECT_EQ(path, u"path is " + logged);
  EXPECT_EQ(LinesBeginningWith(lines, {u"length of tostring: ", u"List entry: "}),
            (std::vector<std::u16string>{
                u"length of tostring: " + Utf16(std::to_string(url.size())),
                u"List entry: 127.0.0.1 " + Utf16(std::to_string(port_)) + u" " + logged + u" status 7"}));
  for (const LogLine& line : lines)
    EXPECT_EQ(line.text.find(u"s3cret"), std::u16string::npos) << ce::Utf16ToUtf8(line.text);
}

}  // namespace
}  // namespace velora::testing
