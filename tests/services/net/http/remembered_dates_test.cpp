// The remembered Last-Modified dates: one per URL text, the newest kept, and
// never more than 10001 of them, the oldest going first.
#include <gtest/gtest.h>

#include "services/net/http/remembered_dates.h"

namespace velora::testing {
namespace {

using Velora::Services::HTTP::RememberedDates;

Velora::string UrlNumber(int n) {
  Velora::string url;
  url.format(u"http://example.com/%d", n);
  return url;
}

// The key is the whole URL text, query included: two queries make two entries, a later Remember
// replaces the earlier date for the same text, and the bare path without a query is never found.
TEST(RememberedDatesTest, ARememberedUrlTakesItsNewestDate) {
  RememberedDates dates;
  dates.Remember(u"http://a/x?q=1", u"old");
  dates.Remember(u"http://a/x?q=2", u"other query");
  dates.Remember(u"http://a/x?q=1", u"new");
  ASSERT_NE(dates.Find(u"http://a/x?q=1"), nullptr);
  EXPECT_TRUE(*dates.Find(u"http://a/x?q=1") == u"new");
  EXPECT_TRUE(*dates.Find(u"http://a/x?q=2") == u"other query");
  EXPECT_EQ(dates.Find(u"http://a/x"), nullptr);
  EXPECT_EQ(dates.size(), 2u);
}

TEST(RememberedDatesTest, The10002ndUrlDropsTheOldest) {
  RememberedDates dates;
  for (int n = 0; n < 10001; ++n) dates.Remember(UrlNumber(n), u"date");
  EXPECT_EQ(dates.size(), 10001u);
  EXPECT_NE(dates.Find(UrlNumber(0)), nullptr);
  // The store already holds exactly 10001 entries, so this 10002nd key evicts only URL 0, the
  // first one remembered, and the count stays at 10001.
  dates.Remember(UrlNumber(10001), u"date");
  EXPECT_EQ(dates.size(), 10001u);
  EXPECT_EQ(dates.Find(UrlNumber(0)), nullptr);
  EXPECT_NE(dates.Find(UrlNumber(1)), nullptr);
  EXPECT_NE(dates.Find(UrlNumber(10001)), nullptr);
}

}  // namespace
}  // namespace velora::testing
