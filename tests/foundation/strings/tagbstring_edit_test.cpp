/*
 * Checks the tagbstring writers: assign, append, appending text, delete, set-at, insert, replace
 * and find-replace, all on Records made by FromText or WithCapacity and read back with Text.
 * Expected capacities show when a writer reserved: the capacity doubles, 8 to 16 to 32, as the
 * cases below expect. Separate suites give writers part of their target's own buffer as a source,
 * make allocation fail with lua_extras::FailAllocationAfter, squeeze growth to an exact-size
 * buffer, and hand them write-protected records. Every test derives from TagbstringEditTest, whose
 * destructor sets FailAllocationAfter back to 0 so an allocation failure armed in one test does
 * not reach the next. After each successful write, ExpectTerminated checks the zero unit after the
 * text.
 */
#include "foundation/strings/tagbstring.h"
#include "tests/foundation/strings/tagbstring_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/lua/fast_alloc.h"

namespace {

using namespace Bstrlib;
using namespace velora::testing;

// Extreme values probe ranges where pos + count would overflow int32_t.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Reads text[size], so it also relies on the capacity being larger than the size.
void ExpectTerminated(const tagbstring* record) { EXPECT_EQ(record->text[record->size], 0); }

class TagbstringEditTest : public ::testing::Test {
 protected:
  // Tests that arm FailAllocationAfter(1) rely on this destructor to put the setting back to 0.
  ~TagbstringEditTest() override { lua_extras::FailAllocationAfter(0); }
};

// tbassign and tbappend: what capacity the target ends with tells whether it
// reserved.
struct CopyCase {
  // target and capacity describe the record before the call. expectedCapacity shows whether the
  // writer reserved more room.
  const char* name;
  const char16_t* target;
  int32_t capacity;
  const char16_t* source;
  const char16_t* expected;
  int32_t expectedCapacity;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class TagbstringAssignTest : public TagbstringEditTest, public ::testing::WithParamInterface<CopyCase> {};

// tbassign copies the source over the target's text, keeping the capacity unless the result needs
// more.
TEST_P(TagbstringAssignTest, CopiesOverTheTarget) {
  const CopyCase& c = GetParam();
  Record target = WithCapacity(c.target, c.capacity);
  const tagbstring source = View(c.source);
  EXPECT_EQ(tbassign(target.get(), &source), BSTR_OK);
  EXPECT_EQ(Text(target.get()), c.expected);
  EXPECT_EQ(target->capacity, c.expectedCapacity);
  ExpectTerminated(target.get());
}

// Worked: seven units need 7 + 1 for the terminator = 8, which fits capacity 8. Eight units need
// 9, so the capacity doubles to 16. A shorter or empty source keeps 8.
INSTANTIATE_TEST_SUITE_P(Cases, TagbstringAssignTest,
                         ::testing::Values(CopyCase{"ShorterOverLonger", u"abcdef", 8, u"xy", u"xy", 8},
                                           CopyCase{"SevenFitsInEight", u"ab", 8, u"1234567", u"1234567", 8},
                                           CopyCase{"EightInEightGrows", u"ab", 8, u"12345678", u"12345678", 16},
                                           CopyCase{"EmptyEmpties", u"abc", 8, u"", u"", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// middle views units 2..4 of the target's own buffer, so the source overlaps the text being
// overwritten, yet the result is "cde".
TEST_F(TagbstringEditTest, AssignTakesPartOfItsOwnText) {
  Record target = FromText(u"abcdef");
  const tagbstring middle{0, 3, target->text + 2};
  EXPECT_EQ(tbassign(target.get(), &middle), BSTR_OK);
  EXPECT_EQ(Text(target.get()), u"cde");
  ExpectTerminated(target.get());
}

// Each refused source leaves the target's text as it was.
TEST_F(TagbstringEditTest, AssignRefusesAMissingSource) {
  Record target = FromText(u"abc");
  char16_t text[] = u"xyz";
  const tagbstring noText{8, 3, nullptr};
  const tagbstring negativeLength{8, -1, text};
  EXPECT_EQ(tbassign(target.get(), nullptr), BSTR_ERR);
  EXPECT_EQ(tbassign(target.get(), &noText), BSTR_ERR);
  EXPECT_EQ(tbassign(target.get(), &negativeLength), BSTR_ERR);
  EXPECT_EQ(Text(target.get()), u"abc");
}

class TagbstringAppendTest : public TagbstringEditTest, public ::testing::WithParamInterface<CopyCase> {};

// Unlike tbassign, tbappend reserves once the result reaches the capacity, even though the
// terminator would still fit.
TEST_P(TagbstringAppendTest, ReservesOnlyWhenTheResultReachesTheCapacity) {
  const CopyCase& c = GetParam();
  Record target = WithCapacity(c.target, c.capacity);
  const tagbstring source = View(c.source);
  EXPECT_EQ(tbappend(target.get(), &source), BSTR_OK);
  EXPECT_EQ(Text(target.get()), c.expected);
  EXPECT_EQ(target->capacity, c.expectedCapacity);
  ExpectTerminated(target.get());
}

// Worked: "abc" + "defg" is 7 units in capacity 8 and is expected to grow to 16, where tbassign of
// 7 units kept 8. An empty append to "abc" at capacity 4 still grows to 8. 3 + 23 = 26 units end
// at capacity 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringAppendTest,
    ::testing::Values(CopyCase{"BelowTheCapacity", u"abc", 8, u"def", u"abcdef", 8},
                      CopyCase{"ReachingTheCapacity", u"abc", 8, u"defg", u"abcdefg", 16},
                      CopyCase{"Empty", u"abc", 8, u"", u"abc", 8},
                      CopyCase{"EmptyToAFullBuffer", u"abc", 4, u"", u"abc", 8},
                      CopyCase{"Long", u"abc", 8, u"defghijklmnopqrstuvwxyz", u"abcdefghijklmnopqrstuvwxyz", 32}),
    [](const auto& info) { return std::string(info.param.name); });

// Source and target are one record, whose size and buffer change during the write. The cases cover
// plenty of room (16), growth (5 units in 8, 3 in 4) and an empty record.
TEST_F(TagbstringEditTest, AppendingARecordToItselfDoublesIt) {
  struct Case {
    const char16_t* text;
    int32_t capacity;
  };
  for (const Case& c : {Case{u"abc", 16}, Case{u"abcde", 8}, Case{u"abc", 4}, Case{u"", 8}}) {
    Record record = WithCapacity(c.text, c.capacity);
    EXPECT_EQ(tbappend(record.get(), record.get()), BSTR_OK);
    EXPECT_EQ(Text(record.get()), std::u16string(c.text) + c.text) << "capacity " << c.capacity;
    ExpectTerminated(record.get());
  }
}

// Six units in capacity 7 plus two more forces growth, while the source still points into the
// buffer being replaced.
TEST_F(TagbstringEditTest, AppendTakesPartOfItsOwnTextIntoAGrowingBuffer) {
  Record record = WithCapacity(u"abcdef", 7);
  const tagbstring middle{0, 2, record->text + 1};
  EXPECT_EQ(tbappend(record.get(), &middle), BSTR_OK);
  EXPECT_EQ(Text(record.get()), u"abcdefbc");
}

TEST_F(TagbstringEditTest, AppendRefusesAnUnusableSource) {
  Record target = FromText(u"abc");
  char16_t text[] = u"xyz";
  const tagbstring noText{8, 3, nullptr};
  const tagbstring negativeLength{8, -1, text};
  EXPECT_EQ(tbappend(target.get(), nullptr), BSTR_ERR);
  EXPECT_EQ(tbappend(target.get(), &noText), BSTR_ERR);
  EXPECT_EQ(tbappend(target.get(), &negativeLength), BSTR_ERR);
  EXPECT_EQ(Text(target.get()), u"abc");
}

class TagbstringAppendTextTest : public TagbstringEditTest, public ::testing::WithParamInterface<CopyCase> {};

// tbappendtext takes a zero-terminated pointer instead of a record, so its length is not known in
// advance.
TEST_P(TagbstringAppendTextTest, FillsTheRoomThenReserves) {
  const CopyCase& c = GetParam();
  Record target = WithCapacity(c.target, c.capacity);
  EXPECT_EQ(tbappendtext(target.get(), c.source), BSTR_OK);
  EXPECT_EQ(Text(target.get()), c.expected);
  EXPECT_EQ(target->capacity, c.expectedCapacity);
  ExpectTerminated(target.get());
}

// Worked with "ab" in capacity 8: "cdefg" makes 7 units + terminator = 8, so no growth. "cdefgh"
// makes 8 units and grows to 16. 16 units end at 32. "abc" in capacity 4 plus "d" grows to 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringAppendTextTest,
    ::testing::Values(CopyCase{"FitsTheRoom", u"ab", 8, u"cde", u"abcde", 8},
                      CopyCase{"TerminatorTakesTheLastUnit", u"ab", 8, u"cdefg", u"abcdefg", 8},
                      CopyCase{"RoomUsedUpBeforeTheTerminator", u"ab", 8, u"cdefgh", u"abcdefgh", 16},
                      CopyCase{"RestMeasuredAndReserved", u"ab", 8, u"cdefghijklmnop", u"abcdefghijklmnop", 32},
                      CopyCase{"Empty", u"ab", 8, u"", u"ab", 8},
                      CopyCase{"IntoAFullBuffer", u"abc", 4, u"d", u"abcd", 8}),
    [](const auto& info) { return std::string(info.param.name); });

// After the first call the buffer reads "abcabc", so record->text + 4 points at "bc". Both appends
// read the record's own buffer while writing to it.
TEST_F(TagbstringEditTest, AppendTextTakesItsOwnText) {
  Record record = WithCapacity(u"abc", 16);
  EXPECT_EQ(tbappendtext(record.get(), record->text), BSTR_OK);
  EXPECT_EQ(Text(record.get()), u"abcabc");
  EXPECT_EQ(tbappendtext(record.get(), record->text + 4), BSTR_OK);
  EXPECT_EQ(Text(record.get()), u"abcabcbc");
  ExpectTerminated(record.get());
}

TEST_F(TagbstringEditTest, AppendTextOfNullFails) {
  Record record = FromText(u"abc");
  // A null pointer is refused and the text is left as it was.
  EXPECT_EQ(tbappendtext(record.get(), nullptr), BSTR_ERR);
  EXPECT_EQ(Text(record.get()), u"abc");
}

struct DeleteCase {
  const char* name;
  int32_t pos;
  int32_t count;
  int expectedResult;
  const char16_t* expected;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class TagbstringDeleteTest : public TagbstringEditTest, public ::testing::WithParamInterface<DeleteCase> {};

// Every case starts from "abcdef"; refused ranges must leave it whole.
TEST_P(TagbstringDeleteTest, RemovesTheRange) {
  const DeleteCase& c = GetParam();
  Record record = FromText(u"abcdef");
  EXPECT_EQ(tbdelete(record.get(), c.pos, c.count), c.expectedResult);
  EXPECT_EQ(Text(record.get()), c.expected);
  ExpectTerminated(record.get());
}

// Worked: pos -1 with count 3 drops the one unit before 0 from the count, deleting two units from
// 0 and leaving "cdef". pos -3 with count 2 leaves a negative count and is refused. A pos at or
// beyond the end deletes nothing and still succeeds. pos 1 with kMax cuts to "a" without pos +
// count overflowing.
INSTANTIATE_TEST_SUITE_P(Ranges, TagbstringDeleteTest,
                         ::testing::Values(DeleteCase{"Inside", 1, 2, BSTR_OK, u"adef"},
                                           DeleteCase{"NegativePosShortensTheCount", -1, 3, BSTR_OK, u"cdef"},
                                           DeleteCase{"NegativePosEatingTheCount", -3, 2, BSTR_ERR, u"abcdef"},
                                           DeleteCase{"NegativeCount", 2, -1, BSTR_ERR, u"abcdef"},
                                           DeleteCase{"ZeroCount", 2, 0, BSTR_OK, u"abcdef"},
                                           DeleteCase{"AtTheEnd", 6, 2, BSTR_OK, u"abcdef"},
                                           DeleteCase{"BeyondTheEnd", 9, 1, BSTR_OK, u"abcdef"},
                                           DeleteCase{"ExactlyToTheEnd", 3, 3, BSTR_OK, u"abc"},
                                           DeleteCase{"PastTheEndCutsAtPos", 3, 10, BSTR_OK, u"abc"},
                                           DeleteCase{"PastTheEndWithoutOverflow", 1, kMax, BSTR_OK, u"a"},
                                           DeleteCase{"Everything", -10, 100, BSTR_OK, u""},
                                           DeleteCase{"ExtremeNegatives", kMin, kMin, BSTR_ERR, u"abcdef"}),
                         [](const auto& info) { return std::string(info.param.name); });

// tbsetat, tbinsert and tbreplace, on the target "abcdef" unless said.
struct WriteCase {
  const char* name;
  const char16_t* target;
  int32_t pos;
  int32_t count;                         // tbreplace only
  std::optional<std::u16string> source;  // none: tbsetat without a source
  int expectedResult;
  // The text expected afterwards, equal to the starting text when the call is refused.
  const char16_t* expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class TagbstringSetAtTest : public TagbstringEditTest, public ::testing::WithParamInterface<WriteCase> {};

// A case without a source passes a null source, so tbsetat can only pad with '.'.
TEST_P(TagbstringSetAtTest, WritesOverTheText) {
  const WriteCase& c = GetParam();
  Record record = FromText(c.target);
  const std::u16string sourceText = c.source.value_or(u"");
  const tagbstring source = View(sourceText);
  EXPECT_EQ(tbsetat(record.get(), c.pos, c.source ? &source : nullptr, u'.'), c.expectedResult);
  EXPECT_EQ(Text(record.get()), c.expected);
  ExpectTerminated(record.get());
}

// Worked on "abc": pos 5 fills positions 3 and 4 with '.', then writes "XY", giving "abc..XY".
// Without a source the same pos only pads. A source running past the end extends the text, and
// inside the text it overwrites without shifting.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringSetAtTest,
    ::testing::Values(WriteCase{"Inside", u"abcdef", 1, 0, u"XY", BSTR_OK, u"aXYdef"},
                      WriteCase{"OverTheEnd", u"abc", 1, 0, u"XYZW", BSTR_OK, u"aXYZW"},
                      WriteCase{"AtTheEnd", u"abc", 3, 0, u"XY", BSTR_OK, u"abcXY"},
                      WriteCase{"BeyondTheEndFillsTheGap", u"abc", 5, 0, u"XY", BSTR_OK, u"abc..XY"},
                      WriteCase{"NoSourceOnlyFills", u"abc", 5, 0, std::nullopt, BSTR_OK, u"abc.."},
                      WriteCase{"NoSourceInsideChangesNothing", u"abc", 1, 0, std::nullopt, BSTR_OK, u"abc"},
                      WriteCase{"EmptySource", u"abc", 0, 0, u"", BSTR_OK, u"abc"},
                      WriteCase{"NegativePos", u"abc", -1, 0, u"X", BSTR_ERR, u"abc"}),
    [](const auto& info) { return std::string(info.param.name); });

class TagbstringInsertTest : public TagbstringEditTest, public ::testing::WithParamInterface<WriteCase> {};

// Unlike tbsetat, tbinsert shifts the units from pos rightwards instead of overwriting them.
TEST_P(TagbstringInsertTest, MovesTheTailRight) {
  const WriteCase& c = GetParam();
  Record record = FromText(c.target);
  const tagbstring source = View(*c.source);
  EXPECT_EQ(tbinsert(record.get(), c.pos, &source, u'.'), c.expectedResult);
  EXPECT_EQ(Text(record.get()), c.expected);
  ExpectTerminated(record.get());
}

// "Growing" puts 10 units into "abcdef" and needs more room than FromText gave. A pos beyond the
// end pads with '.' as tbsetat does.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringInsertTest,
    ::testing::Values(WriteCase{"Inside", u"abc", 1, 0, u"XY", BSTR_OK, u"aXYbc"},
                      WriteCase{"AtTheStart", u"abc", 0, 0, u"XY", BSTR_OK, u"XYabc"},
                      WriteCase{"AtTheEnd", u"abc", 3, 0, u"XY", BSTR_OK, u"abcXY"},
                      WriteCase{"BeyondTheEndFillsTheGap", u"abc", 5, 0, u"XY", BSTR_OK, u"abc..XY"},
                      WriteCase{"Growing", u"abcdef", 2, 0, u"0123456789", BSTR_OK, u"ab0123456789cdef"},
                      WriteCase{"Empty", u"abc", 1, 0, u"", BSTR_OK, u"abc"},
                      WriteCase{"NegativePos", u"abc", -1, 0, u"X", BSTR_ERR, u"abc"}),
    [](const auto& info) { return std::string(info.param.name); });

class TagbstringReplaceTest : public TagbstringEditTest, public ::testing::WithParamInterface<WriteCase> {};

// count units from pos are removed and the source goes in their place; count 0 is a plain insert.
TEST_P(TagbstringReplaceTest, ReplacesTheRange) {
  const WriteCase& c = GetParam();
  Record record = FromText(c.target);
  const tagbstring source = View(*c.source);
  EXPECT_EQ(tbreplace(record.get(), c.pos, c.count, &source, u'.'), c.expectedResult);
  EXPECT_EQ(Text(record.get()), c.expected);
  ExpectTerminated(record.get());
}

// Worked: pos 1 with count 10 is clipped at the end, so "a" + "XY". pos 2 with kMax gives "abX"
// without overflow. pos 5 with count 0 inserts before 'f'. pos 5 on "abc" pads the gap with '.'
// and appends.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagbstringReplaceTest,
    ::testing::Values(WriteCase{"LongerInside", u"abcdef", 1, 2, u"XYZ", BSTR_OK, u"aXYZdef"},
                      WriteCase{"ShorterInside", u"abcdef", 1, 3, u"X", BSTR_OK, u"aXef"},
                      WriteCase{"GrowingInside", u"abcdef", 1, 1, u"0123456789", BSTR_OK, u"a0123456789cdef"},
                      WriteCase{"NothingReplacedInserts", u"abcdef", 5, 0, u"XY", BSTR_OK, u"abcdeXYf"},
                      WriteCase{"ExactlyToTheEnd", u"abcdef", 4, 2, u"XY", BSTR_OK, u"abcdXY"},
                      WriteCase{"PastTheEndCutsAfterTheSource", u"abcdef", 1, 10, u"XY", BSTR_OK, u"aXY"},
                      WriteCase{"ShortSourceAtTheEndCuts", u"abcdef", 4, 5, u"X", BSTR_OK, u"abcdX"},
                      WriteCase{"LongSourceAtTheEnd", u"abcdef", 2, 10, u"WXYZ", BSTR_OK, u"abWXYZ"},
                      WriteCase{"AtTheEndAppends", u"abcdef", 6, 0, u"XY", BSTR_OK, u"abcdefXY"},
                      WriteCase{"BeyondTheEndFillsTheGap", u"abc", 5, 1, u"XY", BSTR_OK, u"abc..XY"},
                      WriteCase{"RangeWithoutOverflow", u"abcdef", 2, kMax, u"X", BSTR_OK, u"abX"},
                      WriteCase{"NegativePos", u"abcdef", -1, 2, u"X", BSTR_ERR, u"abcdef"},
                      WriteCase{"NegativeCount", u"abcdef", 1, -1, u"X", BSTR_ERR, u"abcdef"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each writer given part of the target's own text as its source: the text
// must read as it was before the call began.
struct OwnTextCase {
  const char* name;
  int32_t capacity;
  // Writer under test, given the target and a source that views the target's own buffer.
  std::function<int(tagbstring*, const tagbstring*)> write;
  const char16_t* expected;
};

void PrintTo(const OwnTextCase& c, std::ostream* os) { *os << c.name; }

class TagbstringOwnTextTest : public TagbstringEditTest, public ::testing::WithParamInterface<OwnTextCase> {};

// ownText views the first four units "abcd" of the record's own buffer, and the expected text is
// built from them as they were before the call.
TEST_P(TagbstringOwnTextTest, ReadsTheSourceAsItWas) {
  const OwnTextCase& c = GetParam();
  Record record = WithCapacity(u"abcdef", c.capacity);
  const tagbstring ownText{0, 4, record->text};
  EXPECT_EQ(c.write(record.get(), &ownText), BSTR_OK);
  EXPECT_EQ(Text(record.get()), c.expected);
  ExpectTerminated(record.get());
}

// With FailAllocationAfter(1) armed, every writer must answer BSTR_ERR, including the capacity-16
// cases that need no growth. The text, capacity and terminator must stay untouched.
TEST_P(TagbstringOwnTextTest, LeavesTheTextWhenTheCopyCannotBeMade) {
  const OwnTextCase& c = GetParam();
  Record record = WithCapacity(u"abcdef", c.capacity);
  const tagbstring ownText{0, 4, record->text};
  lua_extras::FailAllocationAfter(1);
  EXPECT_EQ(c.write(record.get(), &ownText), BSTR_ERR);
  EXPECT_EQ(Text(record.get()), u"abcdef");
  EXPECT_EQ(record->capacity, c.capacity);
  ExpectTerminated(record.get());
}

// These helpers fix pos and count so that each writer fits the two-argument write signature.
int SetAtTwo(tagbstring* target, const tagbstring* source) { return tbsetat(target, 2, source, u'.'); }
int InsertAtOne(tagbstring* target, const tagbstring* source) { return tbinsert(target, 1, source, u'.'); }
int ReplaceOneTwo(tagbstring* target, const tagbstring* source) { return tbreplace(target, 1, 2, source, u'.'); }
int ReplaceToTheEnd(tagbstring* target, const tagbstring* source) { return tbreplace(target, 4, 9, source, u'.'); }

// Worked with source "abcd": SetAtTwo overwrites from 2, giving "ab" + "abcd". InsertAtOne gives
// "a" + "abcd" + "bcdef". ReplaceOneTwo swaps "bc" for "abcd", giving "aabcddef". ReplaceToTheEnd
// clips count 9 at the end and gives "abcd" + "abcd". Capacities 16 and 7 cover writing in place
// and growing.
INSTANTIATE_TEST_SUITE_P(Writers, TagbstringOwnTextTest,
                         ::testing::Values(OwnTextCase{"Append", 16, tbappend, u"abcdefabcd"},
                                           OwnTextCase{"AppendGrowing", 7, tbappend, u"abcdefabcd"},
                                           OwnTextCase{"SetAtOverlapping", 16, SetAtTwo, u"ababcd"},
                                           OwnTextCase{"SetAtGrowing", 7, SetAtTwo, u"ababcd"},
                                           OwnTextCase{"Insert", 16, InsertAtOne, u"aabcdbcdef"},
                                           OwnTextCase{"InsertGrowing", 7, InsertAtOne, u"aabcdbcdef"},
                                           OwnTextCase{"Replace", 16, ReplaceOneTwo, u"aabcddef"},
                                           OwnTextCase{"ReplaceGrowing", 7, ReplaceOneTwo, u"aabcddef"},
                                           OwnTextCase{"ReplaceToTheEnd", 7, ReplaceToTheEnd, u"abcdabcd"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The source is the whole record: replacing "bc" in "abcdef" by "abcdef" gives "a" + "abcdef" +
// "def". On "abc", count 5 from 1 clips at the end and gives "a" + "abc".
TEST_F(TagbstringEditTest, ReplacingARangeByTheWholeRecord) {
  Record record = FromText(u"abcdef");
  EXPECT_EQ(tbreplace(record.get(), 1, 2, record.get(), u'.'), BSTR_OK);
  EXPECT_EQ(Text(record.get()), u"aabcdefdef");
  Record tail = FromText(u"abc");
  EXPECT_EQ(tbreplace(tail.get(), 1, 5, tail.get(), u'.'), BSTR_OK);
  EXPECT_EQ(Text(tail.get()), u"aabc");
}

// A null source is refused by insert and replace, and a negative size by set-at; none of them
// changes the text.
TEST_F(TagbstringEditTest, InsertAndReplaceRefuseAMissingSource) {
  Record record = FromText(u"abc");
  EXPECT_EQ(tbinsert(record.get(), 1, nullptr, u'.'), BSTR_ERR);
  EXPECT_EQ(tbreplace(record.get(), 1, 1, nullptr, u'.'), BSTR_ERR);
  char16_t text[] = u"xyz";
  const tagbstring negativeLength{8, -1, text};
  EXPECT_EQ(tbsetat(record.get(), 1, &negativeLength, u'.'), BSTR_ERR);
  EXPECT_EQ(Text(record.get()), u"abc");
}

// When the buffer cannot double, the last resort is a buffer of exactly the
// units asked for; every writer must still find room for the terminator.
struct ShortMemoryCase {
  const char* name;
  std::function<int(tagbstring*)> write;
  std::u16string expected;
};

void PrintTo(const ShortMemoryCase& c, std::ostream* os) { *os << c.name; }

class TagbstringShortMemoryTest : public TagbstringEditTest, public ::testing::WithParamInterface<ShortMemoryCase> {};

// Besides the text, the test requires capacity > size once the buffer has been cut down to the
// exact request.
TEST_P(TagbstringShortMemoryTest, KeepsRoomForTheTerminator) {
  const ShortMemoryCase& c = GetParam();
  // Nearly full, so that growing reallocates and falls back to the exact request.
  Record record = WithCapacity(u"abcdefgh", 9);
  lua_extras::FailAllocationAfter(1);
  EXPECT_EQ(c.write(record.get()), BSTR_OK);
  EXPECT_EQ(Text(record.get()), c.expected);
  EXPECT_GT(record->capacity, record->size);
  ExpectTerminated(record.get());
}

// Fixed sources viewed with capacity 0. The const_cast only fits the record's pointer type, and
// these writers only read the sources.
const char16_t kTwelve[] = u"0123456789AB";
const tagbstring kTwelveUnits{0, 12, const_cast<char16_t*>(kTwelve)};
const char16_t kXyz[] = u"xyz";
const tagbstring kThreeUnits{0, 3, const_cast<char16_t*>(kXyz)};
const char16_t kA[] = u"a";
const tagbstring kFindA{0, 1, const_cast<char16_t*>(kA)};

// Assign needs 12 units + 1 in capacity 9. FindReplace turns the 'a' into "xyz". The twelve-unit
// source of FindReplaceIntoACopy has no lower-case 'a', so the copy is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Writers, TagbstringShortMemoryTest,
    ::testing::Values(
        ShortMemoryCase{"Assign", [](tagbstring* r) { return tbassign(r, &kTwelveUnits); }, kTwelve},
        ShortMemoryCase{"Append", [](tagbstring* r) { return tbappend(r, &kThreeUnits); }, u"abcdefghxyz"},
        ShortMemoryCase{"Insert", [](tagbstring* r) { return tbinsert(r, 1, &kThreeUnits, u'.'); }, u"axyzbcdefgh"},
        ShortMemoryCase{"Replace", [](tagbstring* r) { return tbreplace(r, 0, 1, &kThreeUnits, u'.'); }, u"xyzbcdefgh"},
        ShortMemoryCase{"FindReplace",
                        [](tagbstring* r) { return tbfindreplace(r, &kFindA, &kThreeUnits, 0, tbfind); },
                        u"xyzbcdefgh"},
        ShortMemoryCase{
            "FindReplaceIntoACopy",
            [](tagbstring* r) { return tbfindreplacecopy(r, &kTwelveUnits, &kFindA, &kThreeUnits, 0, tbfind); },
            kTwelve},
        ShortMemoryCase{"FindReplaceIntoAGrowingCopy",
                        [](tagbstring* r) {
                          // The 'a' becomes "xyz", so ten units become twelve in the target.
                          const tagbstring source{0, 10, const_cast<char16_t*>(u"a123456789")};
                          return tbfindreplacecopy(r, &source, &kFindA, &kThreeUnits, 0, tbfind);
                        },
                        u"xyz123456789"}),
    [](const auto& info) { return std::string(info.param.name); });

// A write-protected record (negative capacity) may hold text that is not
// ours: no writer touches it.
struct WriterCase {
  const char* name;
  std::function<int(tagbstring*)> write;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class TagbstringWriteProtectedTest : public TagbstringEditTest, public ::testing::WithParamInterface<WriterCase> {};

// A stack buffer behind capacity -4. After a refusal the buffer, capacity, size and pointer must
// all be as before.
TEST_P(TagbstringWriteProtectedTest, IsRefused) {
  char16_t text[] = u"abc";
  tagbstring record{-4, 3, text};
  EXPECT_EQ(GetParam().write(&record), BSTR_ERR);
  EXPECT_EQ(std::u16string_view(text), u"abc");
  EXPECT_EQ(record.capacity, -4);
  EXPECT_EQ(record.size, 3);
  EXPECT_EQ(record.text, text);
}

// kSource is the one-unit "x" that writers are given, and kFind the "c" that find-replace would
// match in "abc".
const char16_t kX[] = u"x";
const tagbstring kSource{0, 1, const_cast<char16_t*>(kX)};
const char16_t kC[] = u"c";
const tagbstring kFind{0, 1, const_cast<char16_t*>(kC)};

// Every writer is refused on a write-protected record, including tbreserve, tbdestroy and tbassign
// with an empty source.
INSTANTIATE_TEST_SUITE_P(
    Writers, TagbstringWriteProtectedTest,
    ::testing::Values(WriterCase{"Reserve", [](tagbstring* r) { return tbreserve(r, 100); }},
                      WriterCase{"Assign", [](tagbstring* r) { return tbassign(r, &kSource); }},
                      WriterCase{"AssignEmpty",
                                 [](tagbstring* r) {
                                   // A zero-length view with capacity 0; even assigning nothing
                                   // must be refused.
                                   const tagbstring empty{0, 0, const_cast<char16_t*>(kX)};
                                   return tbassign(r, &empty);
                                 }},
                      WriterCase{"Append", [](tagbstring* r) { return tbappend(r, &kSource); }},
                      WriterCase{"AppendText", [](tagbstring* r) { return tbappendtext(r, kX); }},
                      WriterCase{"Delete", [](tagbstring* r) { return tbdelete(r, 0, 1); }},
                      WriterCase{"SetAt", [](tagbstring* r) { return tbsetat(r, 0, &kSource, u'.'); }},
                      WriterCase{"Insert", [](tagbstring* r) { return tbinsert(r, 0, &kSource, u'.'); }},
                      WriterCase{"Replace", [](tagbstring* r) { return tbreplace(r, 0, 1, &kSource, u'.'); }},
                      WriterCase{"FindReplace",
                                 [](tagbstring* r) { return tbfindreplace(r, &kFind, &kSource, 0, tbfind); }},
                      WriterCase{"Destroy", [](tagbstring* r) { return tbdestroy(r); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
