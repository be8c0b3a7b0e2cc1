// zentrix::WebURL: the parts of a web address the HTTP client needs.
#include "foundation/url/web_url.h"

#include <gtest/gtest.h>

#include "tests/support/foundation/bstring_probe.h"

#include <string>
#include <vector>

namespace {

using zentrix::URL;
using zentrix::WebURL;

using velora::testing::Text;

TEST(WebUrl, SplitsUserPasswordHostPortAndPath) {
  const struct {
    const char16_t* text;
    const char16_t* user;
    const char16_t* password;
    const char16_t* host;
    uint32_t port;
    const char16_t* path;
    const char16_t* rendered;
  } cases[] = {
      {u"http://h/dir/page?a=1", u"", u"", u"h", 80, u"/dir/page?a=1", u"http://h:80/dir/page?a=1"},
      {u"http://alice:s3cret@example.com:8080/x",
       u"alice",
       u"s3cret",
       u"example.com",
       8080,
       u"/x",
       u"http://alice:s3cret@example.com:8080/x"},
      {u"http://h:abc/x", u"", u"", u"h", 80, u"/x", u"http://h:80/x"},
      {u"http://h: 81x/x", u"", u"", u"h", 81, u"/x", u"http://h:81/x"},
      {u"http://h:-1/x", u"", u"", u"h", 4294967295u, u"/x", u"http://h:4294967295/x"},
      {u"http://h:0/p", u"", u"", u"h", 0, u"/p", u"http://h/p"},
      {u"http://bob@h", u"bob", u"", u"h", 80, u"/", u"http://bob:@h:80"},
      {u"http://a@b@c/x", u"a", u"", u"b@c", 80, u"/x", u"http://a:@b@c:80/x"},
      {u"http://u:p:q@h", u"u", u"p:q", u"h", 80, u"/", u"http://u:p:q@h:80"},
      {u"http://h\\x\\y", u"", u"", u"h", 80, u"/x\\y", u"http://h:80/x\\y"},
      {u"http://h:81:82/", u"", u"", u"h", 81, u"/", u"http://h:81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.text)));
    WebURL url(c.text);
    EXPECT_EQ(Text(url.GetUserName()), c.user);
    EXPECT_EQ(Text(url.GetPassword()), c.password);
    EXPECT_EQ(Text(url.GetHost()), c.host);
    EXPECT_EQ(url.GetPort(), c.port);
    EXPECT_EQ(Text(url.GetPath()), c.path);
    EXPECT_EQ(Text(url.ToString()), c.rendered);
  }
}

// An https text keeps kind 4 but is written without a scheme and with port
// 80 unless it names one; requests are built from the parts.
TEST(WebUrl, HttpsKeepsItsKindButNotItsPort) {
  const struct {
    const char16_t* text;
    uint32_t port;
    const char16_t* rendered;
  } cases[] = {
      {u"https://h/p", 80, u"h:80/p"},
      {u"HTTPS://h:443/p?q=1", 443, u"h:443/p?q=1"},
  };
  for (const auto& c : cases) {
    WebURL url(c.text);
    EXPECT_EQ(url.GetKind(), URL::kHttps) << "case " << (&c - cases);
    EXPECT_EQ(url.GetPort(), c.port) << "case " << (&c - cases);
    EXPECT_EQ(Text(url.ToString()), c.rendered) << "case " << (&c - cases);
  }
}

TEST(WebUrl, ConstructionGivesPort80AndNoParts) {
  WebURL empty;
  EXPECT_EQ(empty.GetPort(), 80u);
  EXPECT_EQ(Text(empty.GetHost()), u"");
  EXPECT_EQ(Text(empty.ToString()), u":80");
  WebURL text(Velora::string(u"http://h/x"));
  EXPECT_EQ(Text(text.GetHost()), u"h");
}

TEST(WebUrl, KindOneDropsTheHostAndKindZeroEverything) {
  WebURL url(u"http://u:p@h:81/x?a=1");
  url.ToString();
  url.SetKind(URL::kRelative);
  EXPECT_EQ(Text(url.ToString()), u"u:p@:81/x?a=1");
  url.SetKind(URL::kEmpty);
  EXPECT_EQ(url.GetPort(), 0u);
  EXPECT_EQ(Text(url.GetUserName()), u"");
  EXPECT_EQ(Text(url.GetPassword()), u"");
  EXPECT_EQ(Text(url.ToString()), u"");
}

TEST(WebUrl, SetPathReplacesTheServerPath) {
  WebURL url(u"http://h/x?a=1");
  url.ToString();
  url.SetPath(u"y\\z");
  EXPECT_EQ(Text(url.GetPath()), u"/y\\z?a=1");
  EXPECT_EQ(Text(url.ToString()), u"http://h:80/y\\z?a=1");
}

TEST(WebUrl, CopiesKeepEveryPart) {
  WebURL url(u"http://u:p@h:81/x?a=1");
  url.ToString();
  WebURL copy(url);
  EXPECT_EQ(Text(copy.ToString()), u"http://u:p@h:81/x?a=1");
  const auto clone = url.Clone();
  EXPECT_EQ(Text(clone->ToString()), u"http://u:p@h:81/x?a=1");
}

TEST(WebUrl, PoppingDirectoriesLeavesTheQueryOutOfThePath) {
  // A query holding separators once went back into the path at every step,
  // which then grew without end.
  WebURL url(u"http://h/d/e/p.html?next=/x/y");
  std::vector<std::u16string> popped;
  do {
    popped.push_back(Text(url.PopFrontDirectory()));
  } while (!popped.back().empty() && popped.size() < 10);
  EXPECT_EQ(popped, (std::vector<std::u16string>{u"d", u"e", u""}));
  EXPECT_EQ(Text(url.GetPath()), u"/p.html?next=/x/y");
  EXPECT_EQ(Text(url.GetQueryValue(u"next")), u"/x/y");
}

}  // namespace
