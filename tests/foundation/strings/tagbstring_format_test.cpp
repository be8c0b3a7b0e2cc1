/*
 * Checks tbformat, which renders a UTF-16 format string with a vector of ce::FormatArg into a
 * newly allocated record. The tests look at the whole result text, the terminator and the
 * capacity, and at what happens when an allocation fails. The fixture resets the
 * failing-allocation hook after each test. A parameterized suite walks result lengths around the
 * 16-unit first attempt.
 */
#include "foundation/strings/tagbstring.h"
#include "tests/foundation/strings/tagbstring_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ce/format.h"
#include "platform/lua/fast_alloc.h"

namespace {

using namespace Bstrlib;
using namespace velora::testing;

class TagbstringFormatTest : public ::testing::Test {
 protected:
  // Passes 0, the value the plain cases use for no failing allocation, so a failure armed by one
  // test does not carry into the next.
  ~TagbstringFormatTest() override { lua_extras::FailAllocationAfter(0); }
};

// Formats "<%s>" with a text of the given length: the first attempt has room
// for 16 units, so the longer results take the growing loop, some through an
// exactly full attempt.
struct LengthCase {
  size_t textLength;
  uint64_t failingAllocation;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.textLength << " units, allocation " << c.failingAllocation << " failing";
}

class TagbstringFormatLengthTest : public TagbstringFormatTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(TagbstringFormatLengthTest, HoldsTheWholeResult) {
  const LengthCase& c = GetParam();
  std::u16string argument;
  // Letters cycle a to z, so a dropped or repeated unit changes the text and the comparison fails.
  // A textLength of 14 gives a 16-unit result, exactly the room of the first attempt.
  for (size_t i = 0; i < c.textLength; ++i) argument += static_cast<char16_t>(u'a' + i % 26);
  const std::vector<ce::FormatArg> args{argument.c_str()};
  lua_extras::FailAllocationAfter(c.failingAllocation);
  Record record(tbformat(u"<%s>", args));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Text(record.get()), u"<" + argument + u">");
  EXPECT_EQ(record->text[record->size], 0);
  // Capacity strictly above size leaves the slot that the terminator check above reads.
  EXPECT_GT(record->capacity, record->size);
}

// Texts of 13 to 16 units give results of 15 to 18 units, on either side of the 16-unit first
// room. Lengths 30, 31, 100 and 5000 push the result through repeated growth.
INSTANTIATE_TEST_SUITE_P(Lengths, TagbstringFormatLengthTest,
                         ::testing::Values(LengthCase{0, 0}, LengthCase{13, 0}, LengthCase{14, 0}, LengthCase{15, 0},
                                           LengthCase{16, 0}, LengthCase{30, 0}, LengthCase{31, 0}, LengthCase{100, 0},
                                           LengthCase{5000, 0},
                                           // Short of memory for the first record, it starts from the smallest.
                                           LengthCase{5, 1}, LengthCase{5, 2}, LengthCase{100, 1}));

TEST_F(TagbstringFormatTest, FormatsEveryArgument) {
  const std::vector<ce::FormatArg> args{42, u"text", -1};
  Record record(tbformat(u"%d %s %u", args));
  ASSERT_NE(record, nullptr);
  // The -1 printed with %u comes out as 4294967295, the 32-bit unsigned reading of its bits.
  EXPECT_EQ(Text(record.get()), u"42 text 4294967295");
}

TEST_F(TagbstringFormatTest, FirstRoomIsTwiceTheFormat) {
  Record shortFormat(tbformat(u"ab", {}));
  ASSERT_NE(shortFormat, nullptr);
  // The 2-unit format gets capacity 18 and the 20-unit format gets 42, which pins the first room
  // for a format on each side of the 16-unit start.
  EXPECT_EQ(shortFormat->capacity, 18);
  const std::u16string longFormat(20, u'x');
  Record record(tbformat(longFormat.c_str(), {}));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Text(record.get()), longFormat);
  EXPECT_EQ(record->capacity, 42);
}

TEST_F(TagbstringFormatTest, NullFormatIsNull) { EXPECT_EQ(tbformat(nullptr, {}), nullptr); }

}  // namespace
