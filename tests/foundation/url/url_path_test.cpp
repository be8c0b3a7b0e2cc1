// Walking and editing URL paths, MakeAbsolute and the executable's URL.
#include <gtest/gtest.h>

#include "tests/support/foundation/bstring_probe.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/url/url.h"
#include "foundation/url/url_module.h"

namespace {

using zentrix::URL;

using velora::testing::Text;

TEST(UrlPath, PopFrontDirectoryWalksDownToTheFileName) {
  const struct {
    const char16_t* text;
    std::vector<std::u16string> popped;  // up to and including the first ""
    const char16_t* pathAfter;
    int32_t kindAfter;
  } cases[] = {
      {u"\\\\a\\b\\c.txt", {u"a", u"b", u""}, u"c.txt", URL::kRelative},
      {u"dir", {u"dir", u""}, u"", URL::kEmpty},
      {u"http://h/a/b.page", {u"h", u"a", u""}, u"b.page", URL::kRelative},
      {u"x.y\\z", {u"x.y", u"z", u""}, u"", URL::kEmpty},
      // Backslashes are trimmed before slashes, so "/\" leaves a separator in
      // front: the first answer is empty though the path moved on.
      {u"/\\a", {u""}, u"a", URL::kRelative},
      {u"\\b.page", {u""}, u"\\b.page", URL::kFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.text)));
    URL url(c.text);
    std::vector<std::u16string> popped;
    do {
      popped.push_back(Text(url.PopFrontDirectory()));
    } while (!popped.back().empty() && popped.size() < 10);
    EXPECT_EQ(popped, c.popped);
    EXPECT_EQ(Text(url.GetPath()), c.pathAfter);
    EXPECT_EQ(url.GetKind(), c.kindAfter);
  }
}

TEST(UrlPath, GetFileNameTakesTheLastSegmentBeforeTheQuery) {
  const struct {
    const char16_t* text;
    bool found;
    const char16_t* name;
  } cases[] = {
      {u"a\\b.txt?x=1", true, u"b.txt"},
      {u"\\b.txt", true, u"\\b.txt"},
      {u"a/b/c", true, u"c"},
      {u"name", true, u"name"},
      {u"a\\b?x=c\\d", true, u"b"},
      {u"dir\\", false, u""},
      {u"", false, u"unchanged"},
      {u"?x=\\y", false, u"unchanged"},
  };
  for (const auto& c : cases) {
    URL url(c.text);
    Velora::string name(u"unchanged");
    EXPECT_EQ(url.GetFileName(name), c.found) << "case " << (&c - cases);
    EXPECT_EQ(Text(name), c.name) << "case " << (&c - cases);
  }
}

TEST(UrlPath, RemoveFileNameCutsAtTheLastSeparator) {
  const struct {
    const char16_t* text;
    bool removed;
    const char16_t* pathAfter;
  } cases[] = {
      {u"\\x\\y\\page.xml", true, u"\\x\\y"},
      {u"\\Windows\\", true, u"\\Windows"},
      {u"page.xml", true, u""},
      {u"\\f", true, u""},
      {u"a\\b?q=\\c", true, u"a"},
      {u"", false, u""},
  };
  for (const auto& c : cases) {
    URL url(c.text);
    EXPECT_EQ(url.RemoveFileName(), c.removed) << "case " << (&c - cases);
    EXPECT_EQ(Text(url.GetPath()), c.pathAfter) << "case " << (&c - cases);
  }
}

TEST(UrlPath, AppendPathJoinsWithOneBackslash) {
  const struct {
    const char16_t* text;
    const char16_t* segment;
    const char16_t* pathAfter;
  } cases[] = {
      {u"\\dir", u"f", u"\\dir\\f"},
      {u"\\dir\\/", u"f", u"\\dir\\f"},
      {u"", u"f", u"f"},
      {u"\\", u"f", u"f"},
      {u"http://h/a/", u"b", u"h/a\\b"},
      {u"\\dir?q=1", u"f", u"\\dir\\f"},
  };
  for (const auto& c : cases) {
    URL url(c.text);
    url.AppendPath(c.segment);
    EXPECT_EQ(Text(url.GetPath()), c.pathAfter) << "case " << (&c - cases);
  }
}

TEST(UrlMakeAbsolute, ResolvesAgainstTheBaseFolder) {
  const struct {
    const char16_t* base;
    const char16_t* relative;
    const char16_t* result;
  } cases[] = {
      {u"\\x\\y\\page.xml", u"img\\p.png", u"\\x\\y\\img\\p.png"},
      {u"\\Windows\\", u"calc.exe", u"\\Windows\\calc.exe"},
      // ".." is kept as written: the file system resolves it.
      {u"\\x\\y\\page.xml", u"..\\z.png", u"\\x\\y\\..\\z.png"},
      {u"Velora://Phone\\call.page?n=1", u"dial.page?n=2&m=3", u"Velora://Phone\\dial.page?m=3&n=1"},
      {u"http://h/d/p.html", u"q.html", u"http://h/d\\q.html"},
      {u"", u"a.txt", u"a.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(URL::MakeAbsolute(URL(c.base), URL(c.relative)).ToString()), c.result) << "case " << (&c - cases);
    EXPECT_EQ(Text(URL(c.base).MakeAbsolute(URL(c.relative)).ToString()), c.result) << "case " << (&c - cases);
  }
}

TEST(UrlMakeAbsolute, LeavesItsArgumentsAlone) {
  const URL base(u"\\x\\page.xml?a=1");
  const URL relative(u"p.png?b=2");
  URL::MakeAbsolute(base, relative);
  URL baseCopy(base), relativeCopy(relative);
  EXPECT_EQ(Text(baseCopy.ToString()), u"\\x\\page.xml?a=1");
  EXPECT_EQ(Text(relativeCopy.ToString()), u"p.png?b=2");
}

TEST(UrlMakeAbsolute, RejectsUrlsOfTheWrongKind) {
  const char* const kAbsoluteRelative = "URL::MakeAbsolute was passed an absolute URL as the 'relative' parameter.";
  const char* const kRelativeBase = "URL::MakeAbsolute was passed a relative URL as the 'absolute' parameter.";
  const struct {
    const char16_t* base;
    const char16_t* relative;
    const char* message;
  } cases[] = {
      {u"\\x\\", u"\\abs.txt", kAbsoluteRelative},
      {u"\\x\\", u"http://h/x", kAbsoluteRelative},
      {u"\\x\\", u"", kAbsoluteRelative},
      {u"rel\\x", u"y", kRelativeBase},
  };
  for (const auto& c : cases) {
    try {
      URL::MakeAbsolute(URL(c.base), URL(c.relative));
      ADD_FAILURE() << "no exception in case " << (&c - cases);
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message) << "case " << (&c - cases);
    }
  }
}

TEST(UrlModule, IsTheProgramFileAsAFileUrl) {
  const URL& module = URL::GetCurrentModuleUrl();
  EXPECT_EQ(&module, &URL::GetCurrentModuleUrl());
  URL copy(module);
  EXPECT_EQ(copy.GetKind(), URL::kFile);
  EXPECT_EQ(Text(copy.ToString()), u"\\Program Files\\Velora\\velora.exe");
  EXPECT_EQ(Text(URL::MakeAbsolute(module, URL(u"zeq\\databases\\cities.db")).ToString()),
            u"\\Program Files\\Velora\\zeq\\databases\\cities.db");
}

int queries = 0;

DWORD FailingQuery(HMODULE, char16_t*, DWORD) {
  ++queries;
  return 0;
}

DWORD NamingQuery(HMODULE, char16_t* buffer, DWORD size) {
  ++queries;
  const std::u16string name = u"\\Windows\\app.exe";
  if (size <= name.size()) return 0;
  name.copy(buffer, name.size());
  buffer[name.size()] = u'\0';
  return static_cast<DWORD>(name.size());
}

TEST(UrlModule, QueriesOnceAndThrowsWhenTheQueryFails) {
  queries = 0;
  URL cache;
  try {
    zentrix::LoadModuleUrl(cache, FailingQuery);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "URL::GetCurrentModuleUrl failed on GetModuleFileName");
  }
  EXPECT_EQ(cache.GetKind(), URL::kEmpty);

  EXPECT_EQ(&zentrix::LoadModuleUrl(cache, NamingQuery), &cache);
  EXPECT_EQ(Text(cache.ToString()), u"\\Windows\\app.exe");
  EXPECT_FALSE(cache.NeedsParse());
  zentrix::LoadModuleUrl(cache, FailingQuery);
  EXPECT_EQ(queries, 2);
}

}  // namespace
