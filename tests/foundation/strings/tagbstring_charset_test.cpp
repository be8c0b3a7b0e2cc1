/*
 * Checks tbcharset, which fills a CharSet table from a record's units, and the four set searches:
 * first or last unit in the set, and first or last unit outside it. Records and sets are views
 * over fixed UTF-16 text made by View. Parameterised cases go through Search, which wraps the
 * case's text and set just for the call. The expected answers fix the edge rules: -1 when nothing
 * is found, when pos is negative or past the allowed end, when the set is empty and when a record
 * is unusable.
 */
#include "foundation/strings/tagbstring.h"
#include "tests/foundation/strings/tagbstring_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string_view>

namespace {

using namespace Bstrlib;
using namespace velora::testing;

// The members span the full 16-bit range. The second loop probes units that share a low byte with
// a member: 0x0161 with 'a' (0x61), 0x0001 with 0x0101, 0x00FF with 0xFFFF. Each must still be
// absent, so the table has to tell whole units apart.
TEST(TagbstringCharSetTest, HoldsExactlyTheMembers) {
  const tagbstring set = View(u"a\u4E2D\uFFFF\u0101");
  CharSet table;
  ASSERT_EQ(tbcharset(&set, &table), BSTR_OK);
  for (char16_t member : {u'a', u'\u4E2D', u'\uFFFF', u'\u0101'}) EXPECT_TRUE(table.Contains(member)) << int{member};
  // Neighbours, and units that agree with a member in their low byte.
  for (char16_t other : {u'\0', u'b', u'`', u'A', u'\u4E2C', u'\u4E2E', u'\uFFFE', u'\u0161', u'\u0001', u'\u00FF'}) {
    EXPECT_FALSE(table.Contains(other)) << int{other};
  }
}

// The second tbcharset call replaces the first set instead of adding to it, so 'x' is gone.
TEST(TagbstringCharSetTest, ClearsWhatTheTableHeldBefore) {
  CharSet table;
  const tagbstring first = View(u"xyz");
  const tagbstring second = View(u"a");
  ASSERT_EQ(tbcharset(&first, &table), BSTR_OK);
  ASSERT_EQ(tbcharset(&second, &table), BSTR_OK);
  EXPECT_FALSE(table.Contains(u'x'));
  EXPECT_TRUE(table.Contains(u'a'));
}

// An empty set is refused as well as a null set or table, each with BSTR_ERR.
TEST(TagbstringCharSetTest, RefusesAnEmptyOrMissingSet) {
  CharSet table;
  const tagbstring empty = View(u"");
  const tagbstring set = View(u"a");
  EXPECT_EQ(tbcharset(&empty, &table), BSTR_ERR);
  EXPECT_EQ(tbcharset(nullptr, &table), BSTR_ERR);
  EXPECT_EQ(tbcharset(&set, nullptr), BSTR_ERR);
}

// pos is the start for the forward and reverse searches. tbfindnotinset takes no position and
// always searches from the start.
struct SetCase {
  const char16_t* text;
  int32_t pos;
  const char16_t* set;
  int expected;
};

// gtest prints a failing parameter with this: the set length, the text length and pos, rather than
// the UTF-16 text itself.
void PrintTo(const SetCase& c, std::ostream* os) {
  *os << "set of " << std::u16string_view(c.set).size() << " over " << std::u16string_view(c.text).size()
      << " units from " << c.pos;
}

using SetSearch = int (*)(const tagbstring*, int32_t, const tagbstring*);

// Both views refer to the case's arrays and live only for the call, so a search must not keep
// them.
int Search(SetSearch search, const SetCase& c) {
  const tagbstring record = View(c.text);
  const tagbstring set = View(c.set);
  return search(&record, c.pos, &set);
}

class TagbstringFindInSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(TagbstringFindInSetTest, FindsTheFirstMemberFromPos) {
  EXPECT_EQ(Search(tbfindinset, GetParam()), GetParam().expected);
}

// Worked on "hello world" with the set " o": from 0 the first member is 'o' at 4, and from 6 the
// search passes 'w' and finds 'o' at 7. pos 3 on "abc" is the length and gives -1. '-' is 0x2D,
// which shares its low byte with both members of the last set, and it is still not found.
INSTANTIATE_TEST_SUITE_P(Cases, TagbstringFindInSetTest,
                         ::testing::Values(SetCase{u"hello world", 0, u" o", 4}, SetCase{u"hello world", 5, u" o", 5},
                                           SetCase{u"hello world", 6, u" o", 7}, SetCase{u"abc", 2, u"c", 2},
                                           SetCase{u"abc", 3, u"c", -1},  // pos at the length
                                           SetCase{u"abc", -1, u"a", -1}, SetCase{u"abc", 0, u"xyz", -1},
                                           SetCase{u"abc", 0, u"", -1}, SetCase{u"a\u4E2Db", 0, u"\u4E2Dq", 1},
                                           SetCase{u"a-b", 0, u"\u012D\u022D", -1}));

class TagbstringFindInSetReverseTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(TagbstringFindInSetReverseTest, FindsTheLastMemberAtOrBeforePos) {
  EXPECT_EQ(Search(tbfindinsetreverse, GetParam()), GetParam().expected);
}

// Reverse searches accept pos equal to the length and start at the last unit, but pos 4 on "abc"
// gives -1. From 6 in "hello world", 'w' at 6 is skipped and the space at 5 is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringFindInSetReverseTest,
    ::testing::Values(SetCase{u"hello world", 11, u" o", 7},  // from the length: the last unit first
                      SetCase{u"abc", 3, u"c", 2}, SetCase{u"abc", 3, u"ca", 2}, SetCase{u"hello world", 6, u" o", 5},
                      SetCase{u"abc", 3, u"a", 0}, SetCase{u"abc", 1, u"c", -1}, SetCase{u"abc", 4, u"a", -1},
                      SetCase{u"abc", -1, u"a", -1}, SetCase{u"", 0, u"a", -1}, SetCase{u"abc", 2, u"", -1}));

class TagbstringFindNotInSetTest : public ::testing::TestWithParam<SetCase> {};

// tbfindnotinset takes no position, so the case's pos is not passed.
TEST_P(TagbstringFindNotInSetTest, FindsTheFirstOtherUnit) {
  const SetCase& c = GetParam();
  const tagbstring record = View(c.text);
  const tagbstring set = View(c.set);
  EXPECT_EQ(tbfindnotinset(&record, &set), c.expected);
}

// "  ab " with the set " " gives 2, the first non-space. A text made only of members, an empty
// text and an empty set each give -1.
INSTANTIATE_TEST_SUITE_P(Cases, TagbstringFindNotInSetTest,
                         ::testing::Values(SetCase{u"  ab ", 0, u" ", 2}, SetCase{u"ababc", 0, u"ab", 4},
                                           SetCase{u"aaa", 0, u"a", -1}, SetCase{u"", 0, u"a", -1},
                                           SetCase{u"abc", 0, u"xyz", 0}, SetCase{u"\u4E2D\u4E2Dx", 0, u"\u4E2D", 2},
                                           SetCase{u"abc", 0, u"", -1}));

class TagbstringFindNotInSetReverseTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(TagbstringFindNotInSetReverseTest, FindsTheLastOtherUnitAtOrBeforePos) {
  EXPECT_EQ(Search(tbfindnotinsetreverse, GetParam()), GetParam().expected);
}

// "ab  " from 4 skips the spaces at 3 and 2 and answers 1. A text made only of spaces gives -1.
// pos past the length or below 0 is refused.
INSTANTIATE_TEST_SUITE_P(Cases, TagbstringFindNotInSetReverseTest,
                         ::testing::Values(SetCase{u"ab  ", 4, u" ", 1},  // from the length: the last unit first
                                           SetCase{u"abc", 3, u"x", 2}, SetCase{u"ab  ", 2, u" ", 1},
                                           SetCase{u"ab  ", 1, u" ", 1}, SetCase{u"   ", 3, u" ", -1},
                                           SetCase{u"abc", 3, u"bc", 0}, SetCase{u"abc", 3, u"\t ", 2},
                                           SetCase{u"abc", 4, u"a", -1}, SetCase{u"abc", -1, u"a", -1},
                                           SetCase{u"", 0, u"a", -1}));

// Field order is capacity, size, text: noText claims three units but has no buffer, and every
// search answers -1 for it, as for a null set.
TEST(TagbstringSetSearchTest, UnusableRecordsAreNotSearched) {
  const tagbstring set = View(u"ab");
  const tagbstring noText{8, 3, nullptr};
  EXPECT_EQ(tbfindinset(&noText, 0, &set), -1);
  EXPECT_EQ(tbfindinsetreverse(&noText, 0, &set), -1);
  EXPECT_EQ(tbfindnotinset(&noText, &set), -1);
  EXPECT_EQ(tbfindnotinsetreverse(&noText, 0, &set), -1);
  const tagbstring record = View(u"abc");
  EXPECT_EQ(tbfindinset(&record, 0, nullptr), -1);
  EXPECT_EQ(tbfindnotinset(&record, nullptr), -1);
}

}  // namespace
