// What the server is sent: If-Modified-Since (explicit, or the date the
// client remembers for the URL), a byte range with If-Range only when there
// is a validator, no request at all when a header text would break its line,
// and a URL's credentials only over TLS.
#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "platform/net/device_net_state.h"
#include "tests/services/net/http/http_client_fixture.h"

namespace velora::testing {
namespace {

constexpr char kRemembered[] = "Wed, 21 Oct 2015 07:28:00 GMT";

class HttpClientRequestTest : public HttpClientTest {
 protected:
  int Serve() {
    return AddServer([](httplib::Server& server) {
             server.Get("/dated", [](const httplib::Request&, httplib::Response& response) {
               response.set_header("Last-Modified", kRemembered);
               response.set_content("dated", "text/plain");
             });
             server.Get("/plain", [](const httplib::Request&, httplib::Response& response) {
               response.set_content("plain", "text/plain");
             });
           })
        .port();
  }

  // The request's headers as the server took them.
  Taken Send(const HTTP::RequestInfo& info) {
    Heard heard;
    const size_t before = TakenRequests().size();
    Submit(info, heard);
    EXPECT_TRUE(WaitEnded(heard));
    EXPECT_EQ(heard.statuses.back(), Status::Completed);
    const std::vector<Taken> taken = TakenRequests();
    return taken.size() > before ? taken.back() : Taken{};
  }
};

struct DateCase {
  const char* name;
  bool remembered;     // the URL was fetched before, with a Last-Modified date
  bool useRemembered;  // useRememberedLastModified
  const char* explicitDate;
  std::string sent;  // If-Modified-Since, or "(none)"
};

class IfModifiedSinceTest : public HttpClientRequestTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(IfModifiedSinceTest, TheDateSent) {
  const DateCase& c = GetParam();
  const int port = Serve();
  if (c.remembered) Send(Info(Url(port, "/dated")));
  HTTP::RequestInfo info = Info(Url(port, "/dated"));
  info.useRememberedLastModified = c.useRemembered;
  info.ifModifiedSince = Velora::string::__UTF8ToBString(c.explicitDate);
  EXPECT_EQ(Send(info).Header("If-Modified-Since"), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, IfModifiedSinceTest,
    ::testing::Values(
        DateCase{"RememberedAndAsked", true, true, "", kRemembered},
        DateCase{"RememberedButNotAsked", true, false, "", "(none)"},
        DateCase{"AskedButNeverFetched", false, true, "", "(none)"},
        DateCase{"ExplicitWins", true, true, "Thu, 01 Jan 2009 00:00:00 GMT", "Thu, 01 Jan 2009 00:00:00 GMT"},
        DateCase{"ExplicitAlone", false, false, "Thu, 01 Jan 2009 00:00:00 GMT", "Thu, 01 Jan 2009 00:00:00 GMT"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
  const char* name;
  bool useRange;
  int32_t from;
  int32_t to;
  const char* validator;
  std::string range;
  std::string ifRange;
};

class RangeTest : public HttpClientRequestTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, TheRangeSent) {
  const RangeCase& c = GetParam();
  const int port = Serve();
  HTTP::RequestInfo info = Info(Url(port, "/plain"));
  info.useRange = c.useRange;
  info.rangeFrom = c.from;
  info.rangeTo = c.to;
  info.ifRangeValidator = Velora::string::__UTF8ToBString(c.validator);
  const Taken taken = Send(info);
  EXPECT_EQ(taken.Header("Range"), c.range);
  EXPECT_EQ(taken.Header("If-Range"), c.ifRange);
  EXPECT_EQ(taken.Header("Accept-Encoding"), "gzip,deflate");
  EXPECT_EQ(taken.Header("User-Agent"), "Zeq HTTP Service");
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest,
                         ::testing::Values(RangeCase{"ToTheEnd", true, 100, 0, "\"v1\"", "bytes=100-", "\"v1\""},
                                           RangeCase{"Bounded", true, 100, 199, "\"v1\"", "bytes=100-199", "\"v1\""},
                                           RangeCase{"NoValidator", true, 100, 0, "", "(none)", "(none)"},
                                           RangeCase{"NotAsked", false, 100, 0, "\"v1\"", "(none)", "(none)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientRequestTest, AHeaderTextThatWouldBreakItsLineFailsTheRequestUnsent) {
  const int port = Serve();
  struct Broken {
    const char* name;
    std::function<void(HTTP::RequestInfo&)> spoil;
  };
  const std::vector<Broken> cases = {
      {"extra header", [](HTTP::RequestInfo& info) { info.extraHeaders.push_back(u"X-A: 1\r\nX-Injected: 2"); }},
      {"lone LF", [](HTTP::RequestInfo& info) { info.extraHeaders.push_back(u"X-A: 1\nX-Injected: 2"); }},
      {"explicit date", [](HTTP::RequestInfo& info) { info.ifModifiedSince = u"today\r\nX-Injected: 2"; }},
      {"validator",
       [](HTTP::RequestInfo& info) {
         info.useRange = true;
         info.ifRangeValidator = u"\"v\"\rX-Injected: 2";
       }},
      {"user agent", [](HTTP::RequestInfo& info) { info.userAgent = u"agent\r\nX-Injected: 2"; }},
  };
  for (const Broken& c : cases) {
    HTTP::RequestInfo info = Info(Url(port, "/plain"));
    c.spoil(info);
    Heard heard;
    Submit(info, heard);
    ASSERT_TRUE(WaitEnded(heard)) << c.name;
    EXPECT_EQ(heard.statuses.back(), Status::Failed) << c.name;
    EXPECT_EQ(heard.Count(Status::Failed), 1u) << c.name;
  }
  // A clean request is the sentinel: nothing reached the server before it.
  HTTP::RequestInfo clean = Info(Url(port, "/plain"));
  clean.extraHeaders.push_back(u"X-Clean: yes");
  EXPECT_EQ(Send(clean).Header("X-Clean"), "yes");
  EXPECT_EQ(TakenRequests().size(), 1u);
}

class HttpClientTlsTest : public HttpClientRequestTest {
 protected:
  // A TLS server the device trusts.
  int ServeTls() {
    const TlsFiles tls = MakeSelfSignedCertificate(device_.path());
    EXPECT_TRUE(SUCCEEDED(
        RegistrySetString(HKEY_LOCAL_MACHINE, net::kDeviceNetKey, u"CAFile", tls.certificate.u16string().c_str())));
    return AddServer(
               [](httplib::Server& server) {
                 server.Get("/secret", [](const httplib::Request&, httplib::Response& response) {
                   response.set_content("secret", "text/plain");
                 });
               },
               tls)
        .port();
  }
};

TEST_F(HttpClientTlsTest, CredentialsOfTheUrlGoOnlyOverTls) {
  const int plain = Serve();
  const int secure = ServeTls();
  const Taken overTls = Send(Info("https://user:pass@127.0.0.1:" + std::to_string(secure) + "/secret"));
  EXPECT_EQ(overTls.Header("Authorization"), "Basic dXNlcjpwYXNz");
  const Taken inClear = Send(Info("http://user:pass@127.0.0.1:" + std::to_string(plain) + "/plain"));
  EXPECT_EQ(inClear.Header("Authorization"), "(none)");
}

}  // namespace
}  // namespace velora::testing
