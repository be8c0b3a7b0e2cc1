// How navigation relates two locations: Compare and Equals.
#include <gtest/gtest.h>

#include <string>

#include "foundation/url/url.h"

namespace {

using zentrix::URL;

TEST(UrlCompare, RelatesTwoLocations) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    int code;
  } cases[] = {
      {u"\\a\\b\\c.page", u"\\a\\b\\c.page", 1},
      {u"\\a\\b\\c.page", u"\\a\\b\\d.page", 2},
      {u"\\a\\b\\c.page?x=1", u"\\a\\b\\c.page?x=2", 1},
      {u"\\a\\b\\c\\d.page", u"\\a\\b\\e.page", 3},
      {u"\\a\\b\\e.page", u"\\a\\b\\c\\d.page", 4},
      {u"\\a\\x\\p.page", u"\\a\\y\\p.page", 2},
      {u"\\a\\x\\y\\p.page", u"\\a\\z\\p.page", 0},
      {u"\\a\\x\\p.page", u"\\a\\z\\y\\p.page", 0},
      {u"", u"\\a", 4},
      {u"", u"", 1},
      {u"dir", u"\\dir", 1},
      // Directory names are compared by code units: case matters.
      {u"\\A\\b.page", u"\\a\\b.page", 2},
      // Once a directory matched, both are relative: the scheme plays no part.
      {u"\\a\\b.page", u"a\\b.page", 1},
      {u"http://h/a/p.html", u"Velora://h/a/p.html", 1},
      // Without a directory to match, a different kind decides.
      {u"\\b.page", u"b.page", 3},
      {u"\\a\\b.page", u"\\a\\", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(URL::Compare(URL(c.a), URL(c.b)), c.code) << "case " << (&c - cases);
  }
}

TEST(UrlCompare, WalksDownAVeryLongPathInOnePass) {
  // Each step once copied the rest of the path: minutes for a path this long.
  constexpr int kDirectories = 200000;
  std::u16string path;
  for (int i = 0; i < kDirectories; ++i) path += u"d\\";
  const URL deep((path + u"a.page").c_str());
  EXPECT_EQ(URL::Compare(deep, URL((path + u"a.page").c_str())), 1);
  EXPECT_EQ(URL::Compare(deep, URL((path + u"b.page").c_str())), 2);
  EXPECT_EQ(URL::Compare(deep, URL((path + u"e\\a.page").c_str())), 4);
}

TEST(UrlCompare, WorksOnCopies) {
  URL a(u"\\a\\b.page"), b(u"\\a\\c.page");
  URL::Compare(a, b);
  EXPECT_EQ(a.PopFrontDirectory().length(), 1);
}

TEST(UrlEquals, NeedsTheSameLocationAndTheSameQueryValues) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  } cases[] = {
      {u"\\p.page?a=1", u"\\p.page?a=1", true},
      {u"\\p.page?a=1&b=2", u"\\p.page?b=2&a=1", true},
      {u"\\p.page", u"\\p.page", true},
      {u"\\p.page?a=1", u"\\p.page?a=2", false},
      {u"\\p.page?a=1", u"\\p.page?a=1&b=2", false},
      {u"\\p.page?a=", u"\\p.page", false},
      {u"\\p.page?a=1", u"\\q.page?a=1", false},
      {u"\\d\\p.page?a=1", u"\\p.page?a=1", false},
  };
  for (const auto& c : cases) {
    URL a(c.a);
    EXPECT_EQ(a.Equals(URL(c.b)), c.equal) << "case " << (&c - cases);
    URL b(c.b);
    EXPECT_EQ(b.Equals(URL(c.a)), c.equal) << "reversed case " << (&c - cases);
  }
}

}  // namespace
