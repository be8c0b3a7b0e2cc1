/*
 * Tests tbfindreplace, which replaces the matches of a find text inside a record, and
 * tbfindreplacecopy, which writes the replaced text into another record. Both start at a given
 * position and locate matches with a supplied search routine. Find and replacement texts are
 * mostly read-only views, and some are built per test so that they point into the target's own
 * buffer. The tables cover match order and overlap, results that grow or shrink, texts aliasing
 * the target, the match list moving to the heap past 32 entries, target capacities, allocation
 * failures and refused arguments. The fixture resets the failing-allocation hook after each test.
 */
#include "foundation/strings/tagbstring.h"
#include "tests/foundation/strings/tagbstring_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/lua/fast_alloc.h"

namespace {

using namespace Bstrlib;
using namespace velora::testing;

// Joins count copies of piece; in the many-matches tests, count is also the number of x matches.
std::u16string Repeat(std::u16string_view piece, int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

class TagbstringFindReplaceTest : public ::testing::Test {
 protected:
  // Passes 0 so that a failing allocation armed by one test does not carry into the next.
  ~TagbstringFindReplaceTest() override { lua_extras::FailAllocationAfter(0); }
};

struct ReplaceCase {
  const char* name;
  const char16_t* text;
  // Index in text where the search starts; any match before it stays untouched.
  int32_t pos;
  const char16_t* find;
  const char16_t* replacement;
  // The routine that locates each match; the cases pass tbfind or the case-folding tbfindcaseless.
  SearchRoutine search;
  const char16_t* expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class TagbstringFindReplaceCaseTest : public TagbstringFindReplaceTest,
                                      public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(TagbstringFindReplaceCaseTest, ReplacesEveryMatch) {
  const ReplaceCase& c = GetParam();
  Record record = FromText(c.text);
  const tagbstring find = View(c.find);
  const tagbstring replacement = View(c.replacement);
  EXPECT_EQ(tbfindreplace(record.get(), &find, &replacement, c.pos, c.search), BSTR_OK);
  EXPECT_EQ(Text(record.get()), c.expected);
  EXPECT_EQ(record->text[record->size], 0);
}

// The target starts with text of its own and too little room for most results.
TEST_P(TagbstringFindReplaceCaseTest, WritesTheSameResultIntoAnotherRecord) {
  const ReplaceCase& c = GetParam();
  const Record source = FromText(c.text);
  // Capacity 4 holding "old" makes most results outgrow the target, and none of the old text may
  // survive into the result.
  Record target = WithCapacity(u"old", 4);
  const tagbstring find = View(c.find);
  const tagbstring replacement = View(c.replacement);
  EXPECT_EQ(tbfindreplacecopy(target.get(), source.get(), &find, &replacement, c.pos, c.search), BSTR_OK);
  EXPECT_EQ(Text(target.get()), c.expected);
  EXPECT_EQ(target->text[target->size], 0);
  // The source must come through the call unchanged.
  EXPECT_EQ(Text(source.get()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringFindReplaceCaseTest,
    ::testing::Values(ReplaceCase{"LongerReplacement", u"ababab", 0, u"ab", u"abc", tbfind, u"abcabcabc"},
                      ReplaceCase{"ShorterReplacementWithoutOverlap", u"aaaa", 0, u"aa", u"a", tbfind, u"aa"},
                      ReplaceCase{"OddCountOfOverlappingCandidates", u"aaaaa", 0, u"aa", u"b", tbfind, u"bba"},
                      ReplaceCase{"EqualLength", u"abcabc", 0, u"b", u"X", tbfind, u"aXcaXc"},
                      ReplaceCase{"EqualLengthMatchesDoNotOverlap", u"aaa", 0, u"aa", u"ba", tbfind, u"baa"},
                      ReplaceCase{"WrittenTextIsNotSearchedAgain", u"aaa", 0, u"a", u"aa", tbfind, u"aaaaaa"},
                      ReplaceCase{"GrowingWithTextBetween", u"xabyab", 0, u"ab", u"12345", tbfind, u"x12345y12345"},
                      ReplaceCase{"GrowingWithTextAround", u"<ab>", 0, u"ab", u"abab", tbfind, u"<abab>"},
                      ReplaceCase{"ShrinkingWithTextBetween", u"1abc22abc333", 0, u"abc", u"x", tbfind, u"1x22x333"},
                      ReplaceCase{"ShrinkingToNothing", u"abab", 0, u"ab", u"", tbfind, u""},
                      ReplaceCase{"NoMatch", u"abc", 0, u"x", u"yy", tbfind, u"abc"},
                      ReplaceCase{"TargetShorterThanFind", u"ab", 0, u"abc", u"x", tbfind, u"ab"},
                      ReplaceCase{"GrowingFromPos", u"ababab", 2, u"ab", u"abc", tbfind, u"ababcabc"},
                      ReplaceCase{"ShrinkingFromPos", u"aaaa", 1, u"aa", u"a", tbfind, u"aaa"},
                      ReplaceCase{"EqualFromPos", u"abab", 1, u"ab", u"xy", tbfind, u"abxy"},
                      ReplaceCase{"CaselessShrinking", u"AbAB", 0, u"ab", u"x", tbfindcaseless, u"xx"},
                      ReplaceCase{"CaselessBeyondAscii", u"\u00C4b\u00E4B", 0, u"\u00E4b", u"c", tbfindcaseless, u"cc"},
                      ReplaceCase{"CaselessGrowing", u"aAa", 0, u"a", u"bb", tbfindcaseless, u"bbbbbb"},
                      ReplaceCase{"CaseMattersWithFind", u"AbAB", 0, u"ab", u"x", tbfind, u"AbAB"}),
    [](const auto& info) { return std::string(info.param.name); });

// The list of match positions lives on the stack up to 32 entries; with one
// allocation failing, only a list that needed the heap fails.
struct ManyMatchesCase {
  int matches;
  uint64_t failingAllocation;
  int expectedResult;
};

void PrintTo(const ManyMatchesCase& c, std::ostream* os) {
  *os << c.matches << " matches, allocation " << c.failingAllocation << " failing";
}

class TagbstringManyMatchesTest : public TagbstringFindReplaceTest,
                                  public ::testing::WithParamInterface<ManyMatchesCase> {};

TEST_P(TagbstringManyMatchesTest, ReplacesAllOrNothing) {
  const ManyMatchesCase& c = GetParam();
  // Each "x," pair holds one match, so 32 matches fit the stack list and 33 need the heap.
  const std::u16string original = Repeat(u"x,", c.matches);
  Record record = FromText(original);
  const tagbstring find = View(u"x");
  const tagbstring replacement = View(u"yz");
  lua_extras::FailAllocationAfter(c.failingAllocation);
  EXPECT_EQ(tbfindreplace(record.get(), &find, &replacement, 0, tbfind), c.expectedResult);
  // Either every x became yz or the text is still the original; a partial replacement is never
  // kept.
  EXPECT_EQ(Text(record.get()), c.expectedResult == BSTR_OK ? Repeat(u"yz,", c.matches) : original);
  EXPECT_EQ(record->text[record->size], 0);
}

// With the first allocation failing, 32 matches still succeed but 33 do not. With the second
// allocation failing, 100 matches also fail. In every failing case the text stays as it was.
INSTANTIATE_TEST_SUITE_P(Counts, TagbstringManyMatchesTest,
                         ::testing::Values(ManyMatchesCase{32, 0, BSTR_OK}, ManyMatchesCase{33, 0, BSTR_OK},
                                           ManyMatchesCase{100, 0, BSTR_OK}, ManyMatchesCase{1000, 0, BSTR_OK},
                                           ManyMatchesCase{32, 1, BSTR_OK}, ManyMatchesCase{33, 1, BSTR_ERR},
                                           ManyMatchesCase{100, 2, BSTR_ERR}));

// Find or replacement texts that point into the target's own buffer.
struct OwnTextCase {
  const char* name;
  const char16_t* text;
  int32_t capacity;
  // Built from the record at run time, because the views must point into the buffer WithCapacity
  // allocates for that test.
  std::function<tagbstring(const tagbstring&)> find;
  std::function<tagbstring(const tagbstring&)> replacement;
  const char16_t* expected;
};

void PrintTo(const OwnTextCase& c, std::ostream* os) { *os << c.name; }

// A capacity-0 view of length units starting at start, sharing the record's buffer.
tagbstring Part(const tagbstring& record, int32_t start, int32_t length) {
  return tagbstring{0, length, record.text + start};
}

class TagbstringFindReplaceOwnTextTest : public TagbstringFindReplaceTest,
                                         public ::testing::WithParamInterface<OwnTextCase> {};

TEST_P(TagbstringFindReplaceOwnTextTest, WorksOnTheTextsAsTheyWere) {
  const OwnTextCase& c = GetParam();
  Record record = WithCapacity(c.text, c.capacity);
  const tagbstring find = c.find(*record);
  const tagbstring replacement = c.replacement(*record);
  // The expected text is the result of replacing with find and replacement as they stood before
  // the call, even where the buffer is rewritten beneath them.
  EXPECT_EQ(tbfindreplace(record.get(), &find, &replacement, 0, tbfind), BSTR_OK);
  EXPECT_EQ(Text(record.get()), c.expected);
}

TEST_P(TagbstringFindReplaceOwnTextTest, LeavesTheTextWhenTheCopyCannotBeMade) {
  const OwnTextCase& c = GetParam();
  Record record = WithCapacity(c.text, c.capacity);
  const tagbstring find = c.find(*record);
  const tagbstring replacement = c.replacement(*record);
  // Aliased texts are copied before the record changes, so failing that first allocation must
  // return BSTR_ERR with the text intact.
  lua_extras::FailAllocationAfter(1);
  EXPECT_EQ(tbfindreplace(record.get(), &find, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(Text(record.get()), c.text);
}

TEST_P(TagbstringFindReplaceOwnTextTest, ARecordWrittenFromItselfGetsTheSameResult) {
  const OwnTextCase& c = GetParam();
  Record record = WithCapacity(c.text, c.capacity);
  const tagbstring find = c.find(*record);
  const tagbstring replacement = c.replacement(*record);
  // Source and target are the same record, and find and replacement lie inside it too.
  EXPECT_EQ(tbfindreplacecopy(record.get(), record.get(), &find, &replacement, 0, tbfind), BSTR_OK);
  EXPECT_EQ(Text(record.get()), c.expected);
}

TEST_P(TagbstringFindReplaceOwnTextTest, ARecordWrittenFromItselfStaysWhenTheCopyCannotBeMade) {
  const OwnTextCase& c = GetParam();
  Record record = WithCapacity(c.text, c.capacity);
  const tagbstring find = c.find(*record);
  const tagbstring replacement = c.replacement(*record);
  lua_extras::FailAllocationAfter(1);
  EXPECT_EQ(tbfindreplacecopy(record.get(), record.get(), &find, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(Text(record.get()), c.text);
}

// Shared find for the cases where only the replacement aliases the record.
const auto kFindX = [](const tagbstring&) { return View(u"X"); };

// Replacing X in Xab moves ab one unit right, over the place the replacement view points to. The
// expected abab therefore shows the replacement as it was before the move. With capacity 4, the
// 4-unit result also has to outgrow the buffer. In ReplacementIsTheWholeText, each a in abab
// becomes abab, giving abab+b+abab+b.
INSTANTIATE_TEST_SUITE_P(Cases, TagbstringFindReplaceOwnTextTest,
                         ::testing::Values(OwnTextCase{"FindShrinking",
                                                       u"abab",
                                                       8,
                                                       [](const tagbstring& r) { return Part(r, 0, 2); },
                                                       [](const tagbstring&) { return View(u"c"); },
                                                       u"cc"},
                                           OwnTextCase{"FindEqualLength",
                                                       u"abab",
                                                       8,
                                                       [](const tagbstring& r) { return Part(r, 0, 2); },
                                                       [](const tagbstring&) { return View(u"cd"); },
                                                       u"cdcd"},
                                           OwnTextCase{"FindGrowing",
                                                       u"abab",
                                                       8,
                                                       [](const tagbstring& r) { return Part(r, 0, 2); },
                                                       [](const tagbstring&) { return View(u"abc"); },
                                                       u"abcabc"},
                                           OwnTextCase{"ReplacementOverwrittenByTheMovedTail",
                                                       u"Xab",
                                                       8,
                                                       kFindX,
                                                       [](const tagbstring& r) { return Part(r, 1, 2); },
                                                       u"abab"},
                                           OwnTextCase{"ReplacementInABufferThatGrows",
                                                       u"Xab",
                                                       4,
                                                       kFindX,
                                                       [](const tagbstring& r) { return Part(r, 1, 2); },
                                                       u"abab"},
                                           OwnTextCase{"ReplacementShrinking",
                                                       u"abcXYZ",
                                                       8,
                                                       [](const tagbstring&) { return View(u"XYZ"); },
                                                       [](const tagbstring& r) { return Part(r, 4, 2); },
                                                       u"abcYZ"},
                                           OwnTextCase{"ReplacementIsTheWholeText",
                                                       u"abab",
                                                       8,
                                                       [](const tagbstring&) { return View(u"a"); },
                                                       [](const tagbstring& r) { return r; },
                                                       u"ababbababb"},
                                           OwnTextCase{"FindIsTheWholeText",
                                                       u"abc",
                                                       8,
                                                       [](const tagbstring& r) { return r; },
                                                       [](const tagbstring&) { return View(u"x"); },
                                                       u"x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TagbstringFindReplaceTest, TheTargetAsItsOwnFindAndReplacement) {
  Record record = FromText(u"abc");
  const tagbstring longer = View(u"xyzw");
  // The record is its own find, so the whole text matches once and becomes xyzw, which outgrows
  // the original 3 units.
  EXPECT_EQ(tbfindreplace(record.get(), record.get(), &longer, 0, tbfind), BSTR_OK);
  EXPECT_EQ(Text(record.get()), u"xyzw");
  const tagbstring find = View(u"y");
  // Now the record is the replacement: the y in xyzw becomes xyzw as it stood, giving x+xyzw+zw.
  EXPECT_EQ(tbfindreplace(record.get(), &find, record.get(), 0, tbfind), BSTR_OK);
  EXPECT_EQ(Text(record.get()), u"xxyzwzw");
}

TEST_F(TagbstringFindReplaceTest, SecondCopyFailingFreesTheFirst) {
  Record record = FromText(u"abab");
  // Both views lie in the record's buffer, so each needs a copy before the text can change.
  const tagbstring find = Part(*record, 0, 2);
  const tagbstring replacement = Part(*record, 1, 3);
  // The copy of the find text takes two allocations; the third is the
  // replacement's record.
  lua_extras::FailAllocationAfter(3);
  EXPECT_EQ(tbfindreplace(record.get(), &find, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(Text(record.get()), u"abab");
}

struct CopyCapacityCase {
  const char* name;
  const char16_t* text;
  const char16_t* find;
  const char16_t* replacement;
  int32_t capacity;
  int32_t expectedCapacity;
};

void PrintTo(const CopyCapacityCase& c, std::ostream* os) { *os << c.name; }

class TagbstringFindReplaceCopyCapacityTest : public TagbstringFindReplaceTest,
                                              public ::testing::WithParamInterface<CopyCapacityCase> {};

TEST_P(TagbstringFindReplaceCopyCapacityTest, GrowsByTheGrowthRuleAndNeverShrinks) {
  const CopyCapacityCase& c = GetParam();
  const Record source = FromText(c.text);
  // An empty target, so the final capacity depends only on the result length and the starting
  // room.
  Record target = WithCapacity(u"", c.capacity);
  const tagbstring find = View(c.find);
  const tagbstring replacement = View(c.replacement);
  EXPECT_EQ(tbfindreplacecopy(target.get(), source.get(), &find, &replacement, 0, tbfind), BSTR_OK);
  EXPECT_EQ(target->capacity, c.expectedCapacity);
}

// In the first two cases, abab with ab replaced by abc gives 6 units; capacity 7 holds them with
// the terminator, while capacity 6 has no room for it and grows to 8. Four abcd give 16 units,
// which go from capacity 16 to 32. Twelve a with aaa replaced by aa give 8 units, so capacity 4
// becomes 16. Nine a with aaa replaced by a give 3 units, which fit in 4. A shrinking result
// leaves 64 as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringFindReplaceCopyCapacityTest,
    ::testing::Values(CopyCapacityCase{"GrowingResultFits", u"abab", u"ab", u"abc", 7, 7},
                      CopyCapacityCase{"GrowingResultFillsTheRoom", u"abab", u"ab", u"abc", 6, 8},
                      CopyCapacityCase{"GrowingPastAPowerOfTwo", u"abababab", u"ab", u"abcd", 16, 32},
                      CopyCapacityCase{"ShrinkingKeepsALargeBuffer", u"aaaa", u"aa", u"a", 64, 64},
                      CopyCapacityCase{"ShrinkingResultFitsASmallBuffer", u"aaaaaaaaa", u"aaa", u"a", 4, 4},
                      CopyCapacityCase{"ShrinkingResultOutgrowsASmallBuffer", u"aaaaaaaaaaaa", u"aaa", u"aa", 4, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// A result that outgrows the target lists its matches still to come (on the
// heap past 32) before the buffer grows; either allocation failing leaves
// the target empty, in the room it had.
struct CopyFailureCase {
  const char* name;
  int matches;
  int32_t capacity;
  uint64_t failures;
};

void PrintTo(const CopyFailureCase& c, std::ostream* os) { *os << c.name; }

class TagbstringFindReplaceCopyFailureTest : public TagbstringFindReplaceTest,
                                             public ::testing::WithParamInterface<CopyFailureCase> {};

TEST_P(TagbstringFindReplaceCopyFailureTest, LeavesTheTargetEmpty) {
  const CopyFailureCase& c = GetParam();
  // Each "x," pair is one match: 40 matches put the list on the heap, while 3 keep it on the
  // stack.
  const std::u16string original = Repeat(u"x,", c.matches);
  const Record source = FromText(original);
  Record target = WithCapacity(u"old", c.capacity);
  const tagbstring find = View(u"x");
  const tagbstring replacement = View(u"yz");
  // Starting at the first allocation, c.failures allocations fail; 3 covers every attempt that the
  // note above lists for growing the buffer.
  lua_extras::FailAllocationAfter(1, c.failures);
  EXPECT_EQ(tbfindreplacecopy(target.get(), source.get(), &find, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(Text(target.get()), u"");
  EXPECT_EQ(target->text[0], 0);
  EXPECT_EQ(target->capacity, c.capacity);
  EXPECT_EQ(Text(source.get()), original);
}

// Growing a nearly empty buffer tries a new block, then reallocating to the
// growth rule, then to the exact size: three failures.
INSTANTIATE_TEST_SUITE_P(Cases, TagbstringFindReplaceCopyFailureTest,
                         ::testing::Values(CopyFailureCase{"MatchListCannotGrow", 40, 4, 1},
                                           CopyFailureCase{"NoRoomForTheResult", 3, 4, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call has exactly one bad argument: a missing source, a source without text, an empty find,
// a missing replacement, a negative position, a missing search routine or a missing target.
TEST_F(TagbstringFindReplaceTest, CopyRefusesBadArgumentsAndLeavesTheTarget) {
  Record target = WithCapacity(u"old", 8);
  const Record source = FromText(u"abc");
  const tagbstring empty = View(u"");
  const tagbstring find = View(u"b");
  const tagbstring replacement = View(u"x");
  const tagbstring noText{8, 1, nullptr};
  EXPECT_EQ(tbfindreplacecopy(target.get(), nullptr, &find, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplacecopy(target.get(), &noText, &find, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplacecopy(target.get(), source.get(), &empty, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplacecopy(target.get(), source.get(), &find, nullptr, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplacecopy(target.get(), source.get(), &find, &replacement, -1, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplacecopy(target.get(), source.get(), &find, &replacement, 0, nullptr), BSTR_ERR);
  EXPECT_EQ(tbfindreplacecopy(nullptr, source.get(), &find, &replacement, 0, tbfind), BSTR_ERR);
  // A refused call leaves old in place, whereas the allocation failures above empty the target.
  EXPECT_EQ(Text(target.get()), u"old");
}

TEST_F(TagbstringFindReplaceTest, RefusesBadArgumentsAndLeavesTheText) {
  Record record = FromText(u"abc");
  char16_t text[] = u"b";
  const tagbstring empty = View(u"");
  const tagbstring find = View(u"b");
  const tagbstring replacement = View(u"x");
  const tagbstring noText{8, 1, nullptr};
  const tagbstring negativeLength{8, -1, text};
  // Besides the checks the copy form makes, a find without text and a replacement of negative
  // length are refused here as well.
  EXPECT_EQ(tbfindreplace(record.get(), &empty, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplace(record.get(), nullptr, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplace(record.get(), &noText, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplace(record.get(), &find, nullptr, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplace(record.get(), &find, &negativeLength, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplace(record.get(), &find, &replacement, -1, tbfind), BSTR_ERR);
  EXPECT_EQ(tbfindreplace(record.get(), &find, &replacement, 0, nullptr), BSTR_ERR);
  EXPECT_EQ(tbfindreplace(nullptr, &find, &replacement, 0, tbfind), BSTR_ERR);
  EXPECT_EQ(Text(record.get()), u"abc");
}

}  // namespace
