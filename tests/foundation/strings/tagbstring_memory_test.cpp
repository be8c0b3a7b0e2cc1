/*
 * Exercises the tagbstring memory routines: tbreserve's growth rule and its fallbacks when
 * allocations fail, tbfromtext's starting capacity, tbduplicate's copies, and the cases tbdestroy
 * refuses. Records come from WithCapacity or tbfromtext and are held in Record, so tbdestroy frees
 * them. Tests that arm the failing-allocation hook rely on the fixture's destructor to reset it.
 * The parameterized tables carry the expected capacities, so the growth rule can be read from
 * their numbers.
 */
#include "foundation/strings/tagbstring.h"
#include "tests/foundation/strings/tagbstring_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/lua/fast_alloc.h"

namespace {

using namespace Bstrlib;
using namespace velora::testing;

class TagbstringMemoryTest : public ::testing::Test {
 protected:
  ~TagbstringMemoryTest() override { lua_extras::FailAllocationAfter(0); }
};

// One tbreserve call on a record with the given capacity and text. The table shows the rule: a
// request below the capacity keeps the buffer. Otherwise the capacity becomes the next power of
// two strictly above the request, at least 8, so 8 gives 16, 16 gives 32 and 100 gives 128.
struct GrowthCase {
  const char* name;
  int32_t capacity;
  const char16_t* text;
  int32_t request;
  int expectedResult;
  int32_t expectedCapacity;
};

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

class TagbstringGrowthTest : public TagbstringMemoryTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(TagbstringGrowthTest, ReservesByTheGrowthRule) {
  const GrowthCase& c = GetParam();
  // WithCapacity sets the capacity exactly, where tbfromtext would round it by its own rule.
  Record record = WithCapacity(c.text, c.capacity);
  EXPECT_EQ(tbreserve(record.get(), c.request), c.expectedResult);
  EXPECT_EQ(record->capacity, c.expectedCapacity);
  // A refused request must leave the text and capacity as they were, so the same checks serve both
  // outcomes.
  EXPECT_EQ(Text(record.get()), c.text);
  EXPECT_EQ(record->text[record->size], 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, TagbstringGrowthTest,
                         ::testing::Values(GrowthCase{"EightInEightGrowsToSixteen", 8, u"abc", 8, BSTR_OK, 16},
                                           GrowthCase{"SevenInEightStays", 8, u"abc", 7, BSTR_OK, 8},
                                           GrowthCase{
                                               "HundredInEightGivesTheNextPowerOfTwo", 8, u"abc", 100, BSTR_OK, 128},
                                           GrowthCase{"PowerOfTwoGoesStrictlyAbove", 16, u"abc", 16, BSTR_OK, 32},
                                           GrowthCase{"SmallRequestGivesEight", 2, u"a", 5, BSTR_OK, 8},
                                           GrowthCase{"ZeroIsRefused", 8, u"abc", 0, BSTR_ERR, 8},
                                           GrowthCase{"NegativeIsRefused", 8, u"abc", -3, BSTR_ERR, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Which way the buffer grows shows in where an allocation failure lands: the
// copy path falls back to reallocating, the reallocating path to the exact
// request.
struct GrowthPathCase {
  const char* name;
  int32_t capacity;
  int32_t textLength;
  uint64_t failingAllocation;
  int32_t expectedCapacity;
};

void PrintTo(const GrowthPathCase& c, std::ostream* os) { *os << c.name; }

class TagbstringGrowthPathTest : public TagbstringMemoryTest, public ::testing::WithParamInterface<GrowthPathCase> {};

TEST_P(TagbstringGrowthPathTest, KeepsTheTextOnEveryPath) {
  const GrowthPathCase& c = GetParam();
  std::u16string text;
  // Letters from a give a distinct unit at each offset, so a copy that drops or shifts units is
  // caught.
  for (int32_t i = 0; i < c.textLength; ++i) text += static_cast<char16_t>(u'a' + i);
  Record record = WithCapacity(text, c.capacity);
  // Armed after WithCapacity, so the count covers only tbreserve's own allocations.
  lua_extras::FailAllocationAfter(c.failingAllocation);
  // A request of 20 grows to 32 by the growth rule. Only the nearly full case with its first
  // allocation failing settles for exactly 20.
  EXPECT_EQ(tbreserve(record.get(), 20), BSTR_OK);
  EXPECT_EQ(record->capacity, c.expectedCapacity);
  EXPECT_EQ(Text(record.get()), text);
  EXPECT_EQ(record->text[record->size], 0);
}

// 15 of 16 units reallocates, while 14 of 16 and 7 of 8 copy. The switch between the two paths
// therefore lies between seven eighths and fifteen sixteenths full.
INSTANTIATE_TEST_SUITE_P(Paths, TagbstringGrowthPathTest,
                         ::testing::Values(GrowthPathCase{"NearlyFullReallocates", 16, 15, 0, 32},
                                           GrowthPathCase{"NearlyFullFallsBackToTheExactRequest", 16, 15, 1, 20},
                                           GrowthPathCase{"SparseCopies", 16, 14, 0, 32},
                                           GrowthPathCase{"SparseFallsBackToReallocating", 16, 14, 1, 32},
                                           GrowthPathCase{"SevenEighthsFullStillCopies", 8, 7, 1, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// The buffer is a stack array that no allocator owns, so each of these records has to be refused
// before its buffer is touched.
TEST_F(TagbstringMemoryTest, ReserveRefusesUnusableRecords) {
  char16_t buffer[8] = u"abc";
  const tagbstring records[] = {
      {8, 3, nullptr},  // no text
      {-8, 3, buffer},  // write-protected
      {0, 0, buffer},   // no room at all
      {2, 3, buffer},   // text longer than its buffer
      {8, -1, buffer},  // negative length
  };
  for (const tagbstring& original : records) {
    // Works on a copy, so the unchanged original is there to compare the capacity and text pointer
    // against.
    tagbstring record = original;
    EXPECT_EQ(tbreserve(&record, 4), BSTR_ERR) << "capacity " << original.capacity << ", size " << original.size;
    EXPECT_EQ(record.capacity, original.capacity);
    EXPECT_EQ(record.text, original.text);
  }
  EXPECT_EQ(tbreserve(nullptr, 4), BSTR_ERR);
}

// The capacity is the larger of tbfromtext's growth rule and the minimum. 6 units get 8, but 7 get
// 16 and 16 get 32. A minimum of 100 wins, and a negative minimum is ignored.
struct FromTextCase {
  const char16_t* text;
  int32_t minimumCapacity;
  int32_t expectedCapacity;
};

void PrintTo(const FromTextCase& c, std::ostream* os) {
  *os << std::u16string_view(c.text).size() << " units, minimum " << c.minimumCapacity;
}

class TagbstringFromTextTest : public TagbstringMemoryTest, public ::testing::WithParamInterface<FromTextCase> {};

TEST_P(TagbstringFromTextTest, TakesTheLargerOfGrowthAndMinimum) {
  const FromTextCase& c = GetParam();
  Record record(tbfromtext(c.text, c.minimumCapacity));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Text(record.get()), c.text);
  EXPECT_EQ(record->text[record->size], 0);
  EXPECT_EQ(record->capacity, c.expectedCapacity);
}

INSTANTIATE_TEST_SUITE_P(Capacities, TagbstringFromTextTest,
                         ::testing::Values(FromTextCase{u"", 0, 8}, FromTextCase{u"abcdef", 0, 8},
                                           FromTextCase{u"abcdefg", 0, 16}, FromTextCase{u"abc", 5, 8},
                                           FromTextCase{u"abc", 100, 100}, FromTextCase{u"abc", -4, 8},
                                           FromTextCase{u"0123456789abcdef", 0, 32}));

TEST_F(TagbstringMemoryTest, FromTextOfNullIsNull) { EXPECT_EQ(tbfromtext(nullptr, 8), nullptr); }

TEST_F(TagbstringMemoryTest, FromTextAnswersNullWhenEitherBlockCannotBeHad) {
  // Each pass fails one of the two blocks a record needs, and either failure returns null.
  for (uint64_t failing : {1u, 2u}) {
    lua_extras::FailAllocationAfter(failing);
    EXPECT_EQ(tbfromtext(u"hello", 0), nullptr) << "allocation " << failing << " failing";
  }
}

TEST_F(TagbstringMemoryTest, DuplicateCopiesIntoItsOwnBuffer) {
  // The copy does not inherit the source's capacity of 100; it is sized from its 5 units by the
  // growth rule, giving 8.
  Record source = WithCapacity(u"hello", 100);
  Record copy(tbduplicate(source.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Text(copy.get()), u"hello");
  EXPECT_EQ(copy->text[copy->size], 0);
  EXPECT_EQ(copy->capacity, 8);
  // Distinct pointers show that the copy owns its buffer, so freeing either record leaves the
  // other intact.
  EXPECT_NE(copy->text, source->text);
}

TEST_F(TagbstringMemoryTest, DuplicateReadsViewsAndProtectedRecords) {
  char16_t text[] = u"view text";
  // Capacities of 0 and below mark views and write-protected records. Only size units are read
  // from text, so the copy holds "view" and not the rest of the array.
  for (int32_t capacity : {0, -1, -500}) {
    const tagbstring view{capacity, 4, text};
    Record copy(tbduplicate(&view));
    ASSERT_NE(copy, nullptr) << "capacity " << capacity;
    EXPECT_EQ(Text(copy.get()), u"view");
    EXPECT_EQ(copy->text[copy->size], 0);
  }
}

TEST_F(TagbstringMemoryTest, DuplicateOfAnUnusableRecordIsNull) {
  char16_t text[] = u"abc";
  const tagbstring noText{8, 3, nullptr};
  const tagbstring negativeLength{8, -1, text};
  EXPECT_EQ(tbduplicate(nullptr), nullptr);
  EXPECT_EQ(tbduplicate(&noText), nullptr);
  EXPECT_EQ(tbduplicate(&negativeLength), nullptr);
}

TEST_F(TagbstringMemoryTest, DuplicateSettlesForAnExactBufferWhenShortOfMemory) {
  Record source = WithCapacity(u"hello", 100);
  // With the second allocation failing, the copy falls back to an exact buffer: 5 units plus the
  // terminator give capacity 6.
  lua_extras::FailAllocationAfter(2);
  Record copy(tbduplicate(source.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Text(copy.get()), u"hello");
  EXPECT_EQ(copy->capacity, 6);
  EXPECT_EQ(copy->text[copy->size], 0);
}

TEST_F(TagbstringMemoryTest, DuplicateWithoutARecordIsNull) {
  Record source = WithCapacity(u"hello", 100);
  // With the first allocation failing, no copy is made at all.
  lua_extras::FailAllocationAfter(1);
  EXPECT_EQ(tbduplicate(source.get()), nullptr);
}

TEST_F(TagbstringMemoryTest, DestroyRefusesWhatItCannotFree) {
  EXPECT_EQ(tbdestroy(nullptr), BSTR_ERR);
  Record record = WithCapacity(u"abc", 8);
  // A negative capacity marks the record write-protected, and tbdestroy refuses to free it.
  record->capacity = -8;
  EXPECT_EQ(tbdestroy(record.get()), BSTR_ERR);
  record->capacity = 8;
  // release hands ownership to tbdestroy, so the Record deleter does not free the record a second
  // time.
  EXPECT_EQ(tbdestroy(record.release()), BSTR_OK);
}

}  // namespace
