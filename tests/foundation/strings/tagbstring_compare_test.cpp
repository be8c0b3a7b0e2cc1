/*
 * Checks tbcompare and tbcomparecaseless on record views. A first differing unit answers the
 * difference of the two units, lower-cased in the caseless form. When one side runs out, tbcompare
 * answers ±1, while the caseless form answers the longer side's next lower-cased unit, negated
 * when the right side is longer. The two forms treat embedded terminators differently: tbcompare
 * stops at one, while the caseless form compares past them. A record compared with itself,
 * same-buffer views of other lengths, write-protected records and the shared error value for null
 * or unusable operands are checked separately.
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

// string_view fields keep embedded zero units when built from sv literals, which a plain pointer
// would cut.
struct CompareCase {
  const char* name;
  std::u16string_view left;
  std::u16string_view right;
  int expected;
};

// Prints only the case name, the same name the suite uses in each test's title.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class TagbstringCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(TagbstringCompareTest, AnswersTheFirstDifference) {
  const CompareCase& c = GetParam();
  const tagbstring left = View(c.left);
  const tagbstring right = View(c.right);
  EXPECT_EQ(tbcompare(&left, &right), c.expected);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(Cases, TagbstringCompareTest,
                         ::testing::Values(CompareCase{"PrefixIsLess", u"ab", u"abc", -1},
                                           CompareCase{"LongerIsGreater", u"abc", u"ab", 1},
                                           CompareCase{"Equal", u"abc", u"abc", 0},
                                           CompareCase{"BothEmpty", u"", u"", 0},
                                           CompareCase{"EmptyIsLess", u"", u"a", -1},
                                           CompareCase{"DifferenceOfTheUnits", u"a", u"z", u'a' - u'z'},
                                           CompareCase{"DifferenceAfterAnEqualStart", u"abd", u"abc", 1},
                                           CompareCase{"CaseCounts", u"ab", u"AB", u'a' - u'A'},
                                           CompareCase{"UnitsAreUnsigned", u"\uFFFF", u"a", 0xFFFF - u'a'},
                                           CompareCase{"StopsAtAnEmbeddedTerminator", u"a\0b"sv, u"a\0c"sv, 0},
                                           CompareCase{"TerminatorDoesNotHideALongerSide", u"a\0"sv, u"a"sv, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class TagbstringCompareCaselessTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(TagbstringCompareCaselessTest, ComparesLowerCasedUnits) {
  const CompareCase& c = GetParam();
  const tagbstring left = View(c.left);
  const tagbstring right = View(c.right);
  EXPECT_EQ(tbcomparecaseless(&left, &right), c.expected);
}

// Worked: "A" against "ab" matches on 'a', then the left side ends, giving minus the right's next
// unit, -'b' = -98. U+212A lower-cases to 'k', so it equals "k". When the longer side's next unit
// is zero, the answer is ±256 rather than 0. Embedded terminators are compared here, so "a\0b"
// against "a\0c" gives 'b' - 'c' = -1.
INSTANTIATE_TEST_SUITE_P(Cases, TagbstringCompareCaselessTest,
                         ::testing::Values(CompareCase{"ShorterLeftAnswersMinusTheNextUnit", u"A", u"ab", -u'b'},
                                           CompareCase{"LongerLeftAnswersItsNextUnit", u"ab", u"A", u'b'},
                                           CompareCase{"NextUnitIsLowerCased", u"a", u"AB", -u'b'},
                                           CompareCase{"CaseIgnored", u"ABC", u"abc", 0},
                                           CompareCase{"CaseIgnoredBeyondAscii", u"\u00C4", u"\u00E4", 0},
                                           CompareCase{"AsciiEqualsANonAsciiCapital", u"k", u"\u212A", 0},
                                           CompareCase{"DifferenceOfLowerCasedUnits", u"B", u"a", u'b' - u'a'},
                                           CompareCase{"DifferenceAfterAnEqualStart", u"abc", u"ABD", -1},
                                           CompareCase{"BothEmpty", u"", u"", 0},
                                           CompareCase{"LongerLeftWithATerminatorNext", u"a\0"sv, u"A"sv, 256},
                                           CompareCase{"LongerRightWithATerminatorNext", u"a"sv, u"A\0"sv, -256},
                                           CompareCase{"EmbeddedTerminatorsAreCompared", u"a\0b"sv, u"a\0c"sv, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both arguments are the same record, and both forms answer 0.
TEST(TagbstringCompareSameTest, SameBufferAndLengthIsEqual) {
  const tagbstring record = View(u"abc");
  EXPECT_EQ(tbcompare(&record, &record), 0);
  EXPECT_EQ(tbcomparecaseless(&record, &record), 0);
}

// start views the first two units of the same array that whole covers. The shorter view still
// compares as less: -1, or -'c' = -99 without case.
TEST(TagbstringCompareSameTest, SameBufferOfOtherLengthsIsNot) {
  const char16_t text[] = u"abc";
  const tagbstring whole = View(text);
  const tagbstring start{0, 2, const_cast<char16_t*>(text)};
  EXPECT_EQ(tbcompare(&start, &whole), -1);
  EXPECT_EQ(tbcomparecaseless(&start, &whole), -u'c');
}

// Capacity -4 marks the record write-protected, yet both comparisons read its text as usual.
TEST(TagbstringCompareSameTest, WriteProtectedRecordsAreCompared) {
  char16_t text[] = u"abc";
  const tagbstring protectedRecord{-4, 3, text};
  const tagbstring other = View(u"ABC");
  EXPECT_EQ(tbcompare(&protectedRecord, &other), u'a' - u'A');
  EXPECT_EQ(tbcomparecaseless(&protectedRecord, &other), 0);
}

// The same bad inputs are applied to both comparison functions through one loop over their
// pointers. Each of null, a missing buffer and a negative size answers kCompareError.
TEST(TagbstringCompareSameTest, UnusableOperandsAnswerTheErrorValue) {
  char16_t text[] = u"abc";
  const tagbstring good = View(u"abc");
  const tagbstring noText{8, 3, nullptr};
  const tagbstring negativeLength{8, -1, text};
  for (auto compare : {tbcompare, tbcomparecaseless}) {
    EXPECT_EQ(compare(nullptr, &good), kCompareError);
    EXPECT_EQ(compare(&good, nullptr), kCompareError);
    EXPECT_EQ(compare(&noText, &good), kCompareError);
    EXPECT_EQ(compare(&good, &negativeLength), kCompareError);
  }
}

}  // namespace
