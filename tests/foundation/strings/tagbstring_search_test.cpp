#include "foundation/strings/tagbstring.h"
#include "tests/foundation/strings/tagbstring_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using namespace Bstrlib;
using namespace velora::testing;

struct SearchCase {
  const char16_t* text;
  int32_t pos;
  const char16_t* needle;
  int expected;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << "needle of " << std::u16string_view(c.needle).size() << " in " << std::u16string_view(c.text).size()
      << " units from " << c.pos;
}

int Search(SearchRoutine search, const SearchCase& c) {
  const tagbstring record = View(c.text);
  const tagbstring needle = View(c.needle);
  return search(&record, c.pos, &needle);
}

class TagbstringFindTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TagbstringFindTest, FindsTheFirstMatchFromPos) { EXPECT_EQ(Search(tbfind, GetParam()), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Boundaries, TagbstringFindTest,
                         ::testing::Values(SearchCase{u"abc", 3, u"", 3},    // empty needle at the length
                                           SearchCase{u"abc", 3, u"c", -1},  // anything else at the length
                                           SearchCase{u"abc", 1, u"", 1}, SearchCase{u"abc", 4, u"", -1},
                                           SearchCase{u"abc", -1, u"a", -1},
                                           SearchCase{u"ab", 0, u"abc", -1},  // needle longer than the text
                                           SearchCase{u"abcab", 4, u"ab", -1}, SearchCase{u"", 0, u"", 0},
                                           SearchCase{u"", 0, u"a", -1}));

INSTANTIATE_TEST_SUITE_P(OneUnit, TagbstringFindTest,
                         ::testing::Values(SearchCase{u"abcabc", 0, u"c", 2}, SearchCase{u"abcabc", 3, u"c", 5},
                                           SearchCase{u"abcabc", 0, u"d", -1}, SearchCase{u"abcabc", 5, u"c", 5},
                                           SearchCase{u"abc", 0, u"C", -1}));

INSTANTIATE_TEST_SUITE_P(Window, TagbstringFindTest,
                         ::testing::Values(SearchCase{u"abcabc", 0, u"bc", 1}, SearchCase{u"abcabc", 2, u"bc", 4},
                                           SearchCase{u"abcabc", 5, u"bc", -1}, SearchCase{u"ab", 0, u"ab", 0},
                                           SearchCase{u"xab", 0, u"ab", 1}, SearchCase{u"xxab", 0, u"ab", 2},
                                           SearchCase{u"xxxab", 0, u"ab", 3}, SearchCase{u"xa", 0, u"ab", -1},
                                           SearchCase{u"xxa", 0, u"ab", -1}, SearchCase{u"aab", 0, u"ab", 1},
                                           SearchCase{u"aaab", 0, u"aab", 1}, SearchCase{u"abababc", 0, u"ababc", 2},
                                           SearchCase{u"abcab", 3, u"ab", 3}, SearchCase{u"abcabd", 0, u"abd", 3},
                                           SearchCase{u"ABab", 0, u"ab", 2}));

class TagbstringFindReverseTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TagbstringFindReverseTest, FindsTheLastMatchStartingAtOrBeforePos) {
  EXPECT_EQ(Search(tbfindreverse, GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringFindReverseTest,
    ::testing::Values(SearchCase{u"abcabc", 6, u"bc", 4},  // from the length: the last possible start
                      SearchCase{u"abcabc", 4, u"bc", 4}, SearchCase{u"abcabc", 3, u"bc", 1},
                      SearchCase{u"abcabc", 0, u"bc", -1}, SearchCase{u"abcabc", 6, u"c", 5},
                      SearchCase{u"abcabc", 5, u"abc", 3}, SearchCase{u"abcabc", 2, u"abc", 0},
                      SearchCase{u"abc", 3, u"", 3}, SearchCase{u"abc", 1, u"", 1}, SearchCase{u"ab", 2, u"abc", -1},
                      SearchCase{u"abc", 4, u"a", -1}, SearchCase{u"abc", -1, u"a", -1},
                      SearchCase{u"abc", 3, u"x", -1}));

class TagbstringFindCaselessTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TagbstringFindCaselessTest, MatchesUnitsEqualAfterLowerCasing) {
  EXPECT_EQ(Search(tbfindcaseless, GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagbstringFindCaselessTest,
                         ::testing::Values(SearchCase{u"Hello World", 0, u"WORLD", 6},
                                           SearchCase{u"\u00C4BC", 0, u"\u00E4b", 0},
                                           SearchCase{u"x\u00E4\u00C4", 0, u"\u00C4\u00C4", 1},
                                           SearchCase{u"aBc", 1, u"C", 2}, SearchCase{u"abc", 1, u"A", -1},
                                           SearchCase{u"abc", 3, u"", 3}, SearchCase{u"abc", 3, u"C", -1},
                                           SearchCase{u"abc", 0, u"ABCD", -1}, SearchCase{u"abc", -1, u"a", -1},
                                           SearchCase{u"a\u00C4", 0, u"\u00C5", -1}));

// The needle is the record: found at 0, and nowhere after.
TEST(TagbstringSearchTest, FindsARecordInItself) {
  const tagbstring record = View(u"abcabc");
  EXPECT_EQ(tbfind(&record, 0, &record), 0);
  EXPECT_EQ(tbfind(&record, 1, &record), -1);
  EXPECT_EQ(tbfindcaseless(&record, 0, &record), 0);
  EXPECT_EQ(tbfindreverse(&record, 6, &record), 0);
}

TEST(TagbstringSearchTest, ReadsWriteProtectedRecords) {
  char16_t text[] = u"protected";
  const tagbstring record{-10, 9, text};
  const tagbstring needle = View(u"tec");
  EXPECT_EQ(tbfind(&record, 0, &needle), 3);
  EXPECT_EQ(tbfindreverse(&record, 9, &needle), 3);
  EXPECT_EQ(tbfindcaseless(&record, 0, &needle), 3);
}

TEST(TagbstringSearchTest, UnusableOperandsAreNotFound) {
  char16_t text[] = u"abc";
  const tagbstring good = View(u"abc");
  const tagbstring noText{8, 3, nullptr};
  const tagbstring negativeLength{8, -1, text};
  for (SearchRoutine search : {tbfind, tbfindreverse, tbfindcaseless}) {
    EXPECT_EQ(search(nullptr, 0, &good), -1);
    EXPECT_EQ(search(&good, 0, nullptr), -1);
    EXPECT_EQ(search(&noText, 0, &good), -1);
    EXPECT_EQ(search(&good, 0, &noText), -1);
    EXPECT_EQ(search(&negativeLength, 0, &good), -1);
    EXPECT_EQ(search(&good, 0, &negativeLength), -1);
  }
}

}  // namespace
