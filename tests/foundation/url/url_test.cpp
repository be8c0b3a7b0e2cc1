// Parsing, query values and rendering of zentrix::URL.
#include "foundation/url/url.h"

#include <gtest/gtest.h>

#include "tests/support/foundation/bstring_probe.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using zentrix::URL;

using velora::testing::Text;

// A URL already parsed once, so that a later direct Parse is not parsed over
// again by the next accessor.
URL ParsedUrl() {
  URL url(u"seed");
  url.ToString();
  return url;
}

TEST(UrlParse, DetectsTheKindAndSplitsOffTheScheme) {
  const struct {
    const char16_t* text;
    int32_t kind;
    const char16_t* path;
    const char16_t* scheme;
    const char16_t* rendered;
  } cases[] = {
      {u"", URL::kEmpty, u"", u"", u""},
      {u"a\\b", URL::kRelative, u"a\\b", u"", u"a\\b"},
      {u"C:\\x", URL::kRelative, u"C:\\x", u"", u"C:\\x"},
      {u"\\dir\\f.txt", URL::kFile, u"\\dir\\f.txt", u"", u"\\dir\\f.txt"},
      {u"/dir/f", URL::kFile, u"/dir/f", u"", u"/dir/f"},
      {u"file://\\Windows\\x", URL::kFile, u"\\Windows\\x", u"", u"\\Windows\\x"},
      {u"xFILE://a", URL::kFile, u"a", u"", u"a"},
      {u"HTTP://Host/a", URL::kHttp, u"Host/a", u"", u"http://Host/a"},
      {u"x?u=http://y", URL::kHttp, u"y", u"", u"http://y"},
      {u"https://h/p", URL::kHttps, u"h/p", u"", u"h/p"},
      {u"ftp://h/x", URL::kOtherScheme, u"h/x", u"ftp://", u"ftp://h/x"},
      {u"Velora://Phone\\call.page?n=1",
       URL::kOtherScheme,
       u"Phone\\call.page",
       u"Velora://",
       u"Velora://Phone\\call.page?n=1"},
      {u"\\a://b", URL::kFile, u"\\a://b", u"", u"\\a://b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.text)));
    URL url(c.text);
    EXPECT_EQ(Text(url.ToString()), c.rendered);
    EXPECT_EQ(url.GetKind(), c.kind);
    EXPECT_EQ(Text(url.GetPath()), c.path);
    EXPECT_EQ(Text(url.GetScheme()), c.scheme);
  }
}

TEST(UrlParse, TextIsKeptWholeUntilFirstUse) {
  URL url(u"p?a=1");
  EXPECT_TRUE(url.NeedsParse());
  EXPECT_EQ(Text(url.GetPath()), u"p?a=1");
  EXPECT_FALSE(url.HasQueryValue(u"a"));
  url.ToString();
  EXPECT_FALSE(url.NeedsParse());
  EXPECT_EQ(Text(url.GetPath()), u"p");
  EXPECT_EQ(Text(url.GetQueryValue(u"a")), u"1");
}

TEST(UrlParse, HintsChooseHowMuchOfTheTextIsPath) {
  const struct {
    int32_t kindBefore;
    const char16_t* text;
    int32_t hint;
    int32_t kind;
    const char16_t* path;
    const char16_t* scheme;
  } cases[] = {
      {URL::kFile, u"ftp://h/p", 0, URL::kOtherScheme, u"h/p", u"ftp://"},
      {URL::kFile, u"ftp://h/p", 1, URL::kFile, u"ftp://h/p", u""},
      {URL::kHttp, u"ab://h/p", 3, URL::kHttp, u"h/p", u""},
      {URL::kHttp, u"AB:/h", 3, URL::kHttp, u"AB:/h", u""},
      {URL::kOtherScheme, u"Velora://Home", 7, URL::kOtherScheme, u"Home", u"Velora://"},
      {URL::kOtherScheme, u"Home", 5, URL::kOtherScheme, u"Home", u""},
  };
  for (const auto& c : cases) {
    URL url = ParsedUrl();
    url.SetKind(c.kindBefore);
    url.Parse(c.text, c.hint);
    EXPECT_EQ(url.GetKind(), c.kind) << "case " << (&c - cases);
    EXPECT_EQ(Text(url.GetPath()), c.path) << "case " << (&c - cases);
    EXPECT_EQ(Text(url.GetScheme()), c.scheme) << "case " << (&c - cases);
  }
}

TEST(UrlParse, EmptyTextEmptiesTheUrl) {
  URL url(u"\\a\\b?x=1");
  url.ToString();
  url.Parse(Velora::string(), 0);
  EXPECT_EQ(url.GetKind(), URL::kEmpty);
  EXPECT_EQ(Text(url.ToString()), u"");
  EXPECT_TRUE(url.GetQueryValues().empty());
}

TEST(UrlParse, ParseAddsToTheQueryValuesAlreadyHeld) {
  URL url = ParsedUrl();
  url.Parse(u"p?a=1&b=2", 0);
  url.Parse(u"q?b=3", 0);
  EXPECT_EQ(Text(url.ToString()), u"q?a=1&b=3");
}

TEST(UrlQuery, FieldsWithAnEqualsSignBecomeValues) {
  using Values = std::vector<std::pair<std::u16string, std::u16string>>;
  const struct {
    const char16_t* text;
    const char16_t* path;
    Values values;
    const char16_t* query;
  } cases[] = {
      {u"p?a=1&a=2&b&=3", u"p", {{u"", u"3"}, {u"a", u"2"}}, u"?=3&a=2"},
      {u"p?", u"p", {}, u""},
      {u"p", u"p", {}, u""},
      {u"p?k=", u"p", {{u"k", u""}}, u"?k="},
      {u"p?x=a=b&&y=%20", u"p", {{u"x", u"a=b"}, {u"y", u"%20"}}, u"?x=a=b&y=%20"},
      {u"p?z=1&B=2&a=3", u"p", {{u"B", u"2"}, {u"a", u"3"}, {u"z", u"1"}}, u"?B=2&a=3&z=1"},
      {u"p?a=1?b=2", u"p", {{u"a", u"1?b=2"}}, u"?a=1?b=2"},
      {u"?a=1", u"", {{u"a", u"1"}}, u"?a=1"},
  };
  for (const auto& c : cases) {
    URL url(c.text);
    url.ToString();
    EXPECT_EQ(Text(url.GetPath()), c.path) << "case " << (&c - cases);
    Values values;
    for (const auto& [key, value] : url.GetQueryValues()) values.emplace_back(Text(key), Text(value));
    EXPECT_EQ(values, c.values) << "case " << (&c - cases);
    EXPECT_EQ(Text(url.QueryToString()), c.query) << "case " << (&c - cases);
  }
}

TEST(UrlQuery, AbsentKeyReadsEmptyAndIsNotHeld) {
  URL url(u"p?a=");
  url.ToString();
  EXPECT_TRUE(url.HasQueryValue(u"a"));
  EXPECT_FALSE(url.HasQueryValue(u"b"));
  EXPECT_EQ(Text(url.GetQueryValue(u"b")), u"");
  url.SetQueryValue(u"b", u"x");
  url.SetQueryValue(u"a", u"y");
  EXPECT_EQ(Text(url.ToString()), u"p?a=y&b=x");
}

TEST(UrlRender, FlagsDropTheSchemeAndTheQuery) {
  const struct {
    const char16_t* text;
    const char16_t* rendered[4];
  } cases[] = {
      {u"http://h/d/p?a=1&b=2", {u"http://h/d/p?a=1&b=2", u"h/d/p?a=1&b=2", u"http://h/d/p", u"h/d/p"}},
      {u"Velora://Home?x=1", {u"Velora://Home?x=1", u"Home?x=1", u"Velora://Home", u"Home"}},
      {u"\\f.txt?q=1", {u"\\f.txt?q=1", u"\\f.txt?q=1", u"\\f.txt", u"\\f.txt"}},
      {u"https://h/p?q=1", {u"h/p?q=1", u"h/p?q=1", u"h/p", u"h/p"}},
      {u"rel?q=1", {u"rel?q=1", u"rel?q=1", u"rel", u"rel"}},
  };
  for (const auto& c : cases) {
    for (int flags = 0; flags < 4; ++flags) {
      URL url(c.text);
      EXPECT_EQ(Text(url.ToString(flags)), c.rendered[flags]) << "case " << (&c - cases) << " flags " << flags;
    }
  }
}

TEST(UrlKind, KindZeroEmptiesButKeepsTheUrlParsed) {
  URL url(u"\\a\\b?x=1");
  url.ToString();
  url.SetKind(URL::kEmpty);
  EXPECT_FALSE(url.NeedsParse());
  EXPECT_EQ(Text(url.GetPath()), u"");
  EXPECT_TRUE(url.GetQueryValues().empty());
  url.SetPath(u"y?z=1");
  // Still marked parsed: the new path is taken as it is.
  EXPECT_EQ(Text(url.ToString()), u"y?z=1");
}

TEST(UrlCopy, CopiesAreIndependent) {
  URL original(u"\\a\\b?x=1");
  original.ToString();
  URL copy(original);
  copy.SetQueryValue(u"x", u"2");
  copy.AppendPath(u"c");
  EXPECT_EQ(Text(original.ToString()), u"\\a\\b?x=1");
  EXPECT_EQ(Text(copy.ToString()), u"\\a\\b\\c?x=2");
  URL assigned;
  assigned = copy;
  EXPECT_EQ(Text(assigned.ToString()), u"\\a\\b\\c?x=2");
}

}  // namespace
