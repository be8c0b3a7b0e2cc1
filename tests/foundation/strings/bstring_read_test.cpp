/*
 * Checks the read-only side of BString: forward, reverse, character-set and caseless searches,
 * ordering and equality by code unit and without case, single-character reads, substrings and
 * splitting. Most checks are tables whose results are computed as the table is built, with each
 * result beside its expected value and a label that appears in the failure message. Substrings and
 * list splitting run as gtest value-parameterised suites. Text from the probe header turns a
 * BString into a std::u16string, so results compare as ordinary strings.
 */
#include <gtest/gtest.h>

#include "foundation/strings/bstring.h"
#include "tests/support/foundation/bstring_probe.h"

namespace {

using Bstrlib::BString;
using velora::testing::Text;

// One row of a search table: result holds the value the call already returned, and what labels the
// row when it fails.
struct FindCase {
  const char* what;
  int result;
  int expected;
};

// Worked rows: "cd" from 3 gives -1 because the only "cd" starts at 2. An empty needle matches at
// pos itself, including pos 6, the length. reversefind("ab", 4) on "abab" gives 2, the last start
// at or before pos. findchr("fd", 0) stops at 'd' (3), and from 4 it stops at 'f' (5).
TEST(BStringRead, SearchesOnSixCharacters) {
  const BString s(u"abcdef");
  // Every search runs while this array is initialised, before any expectation is checked.
  const FindCase cases[] = {
      {"empty text from 3", s.find(u"", 3), 3},
      {"x from 6", s.find(u"x", 6), -1},
      {"cd from 7", s.find(u"cd", 7), -1},
      {"cd from 0", s.find(u"cd", 0), 2},
      {"cd from 3", s.find(u"cd", 3), -1},
      {"one character", s.find(u"e", 1), 4},
      {"character, negative pos", s.find(u'a', -1), -1},
      {"null text", s.find(static_cast<const char16_t*>(nullptr), 0), -1},
      {"whole string", s.find(BString(u"abcdef")), 0},
      {"longer than the string", s.find(u"abcdefg", 0), -1},
      {"at the end, empty", s.find(u"", 6), 6},
      {"reverse from the end", BString(u"abab").reversefind(u"ab", 4), 2},
      {"reverse from 1", BString(u"abab").reversefind(u"ab", 1), 0},
      {"reverse, empty", s.reversefind(u"", 4), 4},
      {"reverse beyond", s.reversefind(u"a", 7), -1},
      {"set", s.findchr(u"fd", 0), 3},
      {"set from 4", s.findchr(u"fd", 4), 5},
      {"set at the length", s.findchr(u"a", 6), -1},
      {"empty set", s.findchr(u"", 0), -1},
      {"set in reverse", s.reversefindchr(u"ab", 5), 1},
      {"caseless", BString(u"Zeq Velora").caselessfind(u"VELORA"), 4},
      {"caseless umlaut", BString(u"\u00C4rger").caselessfind(u"\u00E4R"), 0},
      {"caseless empty on empty", BString().caselessfind(u""), 0},
      {"caseless on empty", BString().caselessfind(u"a"), -1},
      {"caseless null", s.caselessfind(nullptr), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(BStringRead, ComparisonsByCodeUnitsAndWithoutCase) {
  EXPECT_TRUE(BString(u"ab") == BString(u"ab"));
  EXPECT_FALSE(BString(u"ab") == BString(u"aB"));
  EXPECT_TRUE(BString() == BString(u""));
  EXPECT_TRUE(BString(u"ab") == u"ab");
  EXPECT_FALSE(BString(u"ab") == u"abc");
  EXPECT_FALSE(BString(u"abc") == u"ab");
  // BString(ptr, 3) keeps the embedded zero, so the string has three units against the one unit of
  // u"a".
  EXPECT_FALSE(BString(u"a\0b", 3) == u"a") << "the text must not end before the string";

  EXPECT_TRUE(BString(u"ab") < BString(u"abc"));
  EXPECT_FALSE(BString(u"abc") < BString(u"ab"));
  // 'Z' is 0x5A and 'a' is 0x61, so ordering follows raw code units, not letter case.
  EXPECT_TRUE(BString(u"Z") < BString(u"a"));
  // A lone high surrogate followed by the terminator, giving a one-unit string of 0xD83D.
  const char16_t highSurrogate[] = {0xD83D, 0};
  EXPECT_TRUE(BString(u"\u00FF") < BString(highSurrogate)) << "code units compare unsigned";
  EXPECT_TRUE(BString(u"ab") <= BString(u"ab"));

  // caselessEqual answers 1 or 0, while caselessCmp answers a signed order: negative here because
  // "ab" is a prefix of "abc".
  EXPECT_EQ(BString(u"ABC").caselessEqual(BString(u"abc")), 1);
  EXPECT_EQ(BString(u"\u00C4").caselessEqual(BString(u"\u00E4")), 1);
  EXPECT_EQ(BString(u"ab").caselessEqual(BString(u"abc")), 0);
  EXPECT_LT(BString(u"ab").caselessCmp(BString(u"abc")), 0);
  EXPECT_EQ(BString(u"Velora").caselessCmp(BString(u"vELORA")), 0);
}

// At answers 0 for an index at the length or below zero rather than reading outside the text.
TEST(BStringRead, CharactersByIndex) {
  const BString s(u"xyz");
  EXPECT_EQ(s.At(0), u'x');
  EXPECT_EQ(s.At(3), 0);
  EXPECT_EQ(s.At(-1), 0);
  EXPECT_EQ(static_cast<char16_t>(s.character(2)), u'z');
}

// left may be negative and len may run past the end; midstr clips both to the text.
struct MidCase {
  int32_t left;
  int32_t len;
  std::u16string expected;
};

class BStringMidTest : public ::testing::TestWithParam<MidCase> {};

// The second check shows that midstr leaves the source string unchanged.
TEST_P(BStringMidTest, ClipsToTheText) {
  const BString s(u"abcdef");
  EXPECT_EQ(Text(s.midstr(GetParam().left, GetParam().len)), GetParam().expected);
  EXPECT_EQ(Text(s), u"abcdef");
}

// Worked: {-2, 4} covers positions -2 to 1, which clips to 0..1 and gives "ab". {-10, 3} ends
// before 0 and gives "". {4, 10} stops at the end with "ef". A negative len gives "".
INSTANTIATE_TEST_SUITE_P(Cases, BStringMidTest,
                         ::testing::Values(MidCase{-2, 4, u"ab"}, MidCase{4, 10, u"ef"}, MidCase{6, 1, u""},
                                           MidCase{0, 0, u""}, MidCase{1, 2, u"bc"}, MidCase{-10, 3, u""},
                                           MidCase{2, -1, u""}));

TEST(BStringRead, MidTakesTheRest) { EXPECT_EQ(Text(BString(u"abcdef").mid(4)), u"ef"); }

// split cuts at the first '=' only, so "value=x" stays whole. When no separator is found it
// returns false and leaves both outputs as they were.
TEST(BStringRead, SplitAtTheFirstSeparator) {
  BString before(u"untouched"), after(u"untouched");
  EXPECT_TRUE(BString(u"name=value=x").split(u'=', before, after));
  EXPECT_EQ(Text(before), u"name");
  EXPECT_EQ(Text(after), u"value=x");

  BString keepBefore(u"b"), keepAfter(u"a");
  EXPECT_FALSE(BString(u"name").split(u'=', keepBefore, keepAfter));
  EXPECT_EQ(Text(keepBefore), u"b");
  EXPECT_EQ(Text(keepAfter), u"a");
}

struct SplitCase {
  std::u16string text;
  std::vector<std::u16string> pieces;
};

class BStringSplitToListTest : public ::testing::TestWithParam<SplitCase> {};

// The list starts with one entry, "already". SplitToList appends to it and returns the new total,
// hence the +1 and the pieces read from index 1.
TEST_P(BStringSplitToListTest, PiecesBetweenAmpersands) {
  Bstrlib::BStringList list = {BString(u"already")};
  const size_t size = BString(GetParam().text.c_str()).SplitToList(list);
  ASSERT_EQ(size, GetParam().pieces.size() + 1);
  for (size_t i = 0; i < GetParam().pieces.size(); ++i) EXPECT_EQ(Text(list[i + 1]), GetParam().pieces[i]);
}

// An empty text still gives one empty piece, and each '&' adds one piece, so "&&" gives three
// empty pieces.
INSTANTIATE_TEST_SUITE_P(Cases, BStringSplitToListTest,
                         ::testing::Values(SplitCase{u"a&b", {u"a", u"b"}}, SplitCase{u"", {u""}},
                                           SplitCase{u"a&", {u"a", u""}}, SplitCase{u"&&", {u"", u"", u""}}));

}  // namespace
