// URLs in log lines never show a password.
#include "foundation/url/url_log.h"

#include <gtest/gtest.h>

#include "tests/support/foundation/bstring_probe.h"

#include <string>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/url/web_url.h"

namespace {

using zentrix::URL;
using zentrix::WebURL;

using Velora::Log::Level::kTrace;
using velora::testing::Text;

TEST(UrlLogString, MasksThePasswordOfAWebUrl) {
  const struct {
    const char16_t* text;
    int flags;
    const char16_t* logged;
  } cases[] = {
      {u"http://alice:s3cret@example.com:8080/x?q=1", 0, u"http://alice:***@example.com:8080/x?q=1"},
      {u"https://u:pw@h/x", URL::kNoScheme, u"u:***@h:80/x"},
      {u"http://:pw@h/x", URL::kNoQuery, u"http://:***@h:80/x"},
      {u"http://bob@h/x", 0, u"http://bob:@h:80/x"},
      {u"http://h/x?password=a", 0, u"http://h:80/x?password=a"},
  };
  for (const auto& c : cases) {
    WebURL url(c.text);
    EXPECT_EQ(Text(url.ToLogString(c.flags)), c.logged) << "case " << (&c - cases);
  }
}

TEST(UrlLogString, MasksTheValuesOfSecretQueryKeysInTheLogOnly) {
  WebURL url(u"http://h:81/f?locCode=A%26B&ac=Qm7vLp4X&version=1");
  url.SetSecretQueryKey(u"ac");
  const WebURL copy = url;
  EXPECT_EQ(Text(url.ToLogString()), u"http://h:81/f?ac=***&locCode=A%26B&version=1");
  EXPECT_EQ(Text(WebURL(copy).ToLogString()), u"http://h:81/f?ac=***&locCode=A%26B&version=1");
  EXPECT_EQ(Text(url.GetPath()), u"/f?ac=Qm7vLp4X&locCode=A%26B&version=1");
  // Only the named key: one that merely contains it stays as it is.
  WebURL other(u"http://h/f?acx=1&ac=2");
  other.SetSecretQueryKey(u"ac");
  EXPECT_EQ(Text(other.ToLogString()), u"http://h:80/f?ac=***&acx=1");
}

TEST(UrlLogString, LeavesTheClearFormsToTheirCallers) {
  WebURL url(u"http://alice:s3cret@h/x");
  url.ToLogString();
  EXPECT_EQ(Text(url.GetPassword()), u"s3cret");
  EXPECT_EQ(Text(url.GetLocation()), u"alice:s3cret@h:80/x");
  EXPECT_EQ(Text(url.ToString()), u"http://alice:s3cret@h:80/x");
}

TEST(UrlLogString, MasksTheAuthorityOfAPlainUrl) {
  const struct {
    const char16_t* text;
    const char16_t* logged;
  } cases[] = {
      {u"http://alice:s3cret@h/x", u"http://alice:***@h/x"},
      {u"https://u:pw@h", u"u:***@h"},
      {u"ftp://u:pw@h/f", u"ftp://u:***@h/f"},
      {u"http://u:@h/x", u"http://u:@h/x"},
      {u"http://h/a:b@c", u"http://h/a:b@c"},
      {u"http://h:80@x/y", u"http://h:***@x/y"},
      {u"\\dir\\u:p@x", u"\\dir\\u:p@x"},
      {u"Velora://Page?x=u:p@h", u"Velora://Page?x=u:p@h"},
  };
  for (const auto& c : cases) {
    URL url(c.text);
    EXPECT_EQ(Text(url.ToLogString()), c.logged) << "case " << (&c - cases);
  }
}

class LineSink : public Velora::Log::ILogSink {
 public:
  void Write(boost::posix_time::ptime, int32_t, Velora::string, Velora::string text) override {
    lines.push_back(Text(text));
  }
  std::vector<std::u16string> lines;
};

TEST(UrlLogStream, WritesTheMaskedFormWhateverTheStaticType) {
  Velora::Log::LogManager manager;
  LineSink sink;
  manager.AddSink(&sink, kTrace, Velora::string());
  const WebURL web(u"http://alice:s3cret@example.com/x");
  const URL& asBase = web;
  *manager.GetScopedLog(u"http")->CreateStream(kTrace) << u"fetch " << asBase;
  *manager.GetScopedLog(u"http")->CreateStream(kTrace) << web;
  *manager.GetScopedLog(u"http")->CreateStream(kTrace) << URL(u"http://bob:pw@h/x");
  const std::vector<std::u16string> expected = {
      u"fetch http://alice:***@example.com:80/x", u"http://alice:***@example.com:80/x", u"http://bob:***@h/x"};
  EXPECT_EQ(sink.lines, expected);
  // The caller's URL is not parsed behind its back.
  EXPECT_TRUE(web.NeedsParse());
}

}  // namespace
