/*
 * Tests the text helpers. UTF-8 and UTF-16 convert both ways, each in a replacing form that
 * substitutes U+FFFD and a Try form whose optional is empty on invalid input. Utf8CutLength gives
 * how many bytes of a UTF-8 string fit a limit without splitting a character. Case folding and
 * comparison change ASCII letters only.
 */
#include "platform/ce/text.h"

#include <gtest/gtest.h>

namespace {

// `utf16` is the replacing conversion's result, and `valid` is whether the Try form answers a
// value.
struct Utf8Case {
  std::string utf8;
  std::u16string utf16;  // with U+FFFD where the input does not convert
  bool valid;
};

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

// Both forms run on the same input, so one case fixes both the replaced text and whether the
// strict form accepts it.
TEST_P(Utf8ToUtf16Test, ConvertsOrReplaces) {
  const auto& c = GetParam();
  EXPECT_EQ(ce::Utf8ToUtf16(c.utf8), c.utf16);
  EXPECT_EQ(ce::TryUtf8ToUtf16(c.utf8).has_value(), c.valid);
}

// The replacement counts are expected per rejected byte in these cases: 2 for the overlong pair, 3
// for the encoded surrogate and 2 for the truncated pair. A single invalid byte between ASCII
// letters gets 1.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16Test,
                         ::testing::Values(Utf8Case{"", u"", true}, Utf8Case{"abc", u"abc", true},
                                           Utf8Case{"\xC3\xA4", u"\u00E4", true},                   // ä
                                           Utf8Case{"\xE4\xB8\xAD", u"\u4E2D", true},               // 中
                                           Utf8Case{"\xF0\x9F\x98\x80", u"\U0001F600", true},       // surrogate pair
                                           Utf8Case{"a\xFFz", u"a\uFFFDz", false},                  // invalid byte
                                           Utf8Case{"\xC0\xAF", u"\uFFFD\uFFFD", false},            // overlong
                                           Utf8Case{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},  // encoded surrogate
                                           Utf8Case{"\xE4\xB8", u"\uFFFD\uFFFD", false}));          // truncated

TEST(Utf16ToUtf8, LoneSurrogateIsReplacedAndStrictFormRefuses) {
  // 0xD800 is a high surrogate with no low one after it, so it does not form a character.
  const std::u16string lone = {u'a', static_cast<char16_t>(0xD800), u'b'};
  // The lone surrogate becomes EF BF BD, the UTF-8 form of U+FFFD, while the letters around it
  // stay as they are.
  EXPECT_EQ(ce::Utf16ToUtf8(lone),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_FALSE(ce::TryUtf16ToUtf8(lone).has_value());
  // A valid surrogate pair must become one 4-byte sequence, not two replaced halves.
  EXPECT_EQ(ce::Utf16ToUtf8(u"\u4E2D\U0001F600"), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

// `limit` is the most bytes allowed and `length` is the expected cut.
struct CutCase {
  std::string utf8;
  size_t limit;
  size_t length;
  friend void PrintTo(const CutCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.utf8) << " at " << c.limit;
  }
};

class Utf8CutLengthTest : public ::testing::TestWithParam<CutCase> {};

// Tracing "a" followed by a 3-byte character: limit 1, 2 or 3 all give 1, because that character
// needs bytes 1 through 3. Limit 4 lets it in and gives 4.
TEST_P(Utf8CutLengthTest, NeverSplitsACharacter) {
  const CutCase& c = GetParam();
  EXPECT_EQ(ce::Utf8CutLength(c.utf8, c.limit), c.length);
}

// The stray continuation bytes are expected to count one byte each (limit 3 gives 3) rather than
// pull the cut back. The last case expects 4, with its lead byte's 3 bytes followed by a stray
// continuation byte.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8CutLengthTest,
                         ::testing::Values(CutCase{"abc", 2, 2}, CutCase{"abc", 3, 3}, CutCase{"abc", 9, 3},
                                           CutCase{"a\xE4\xB8\xAD", 1, 1},  // before 中
                                           CutCase{"a\xE4\xB8\xAD", 2, 1},  // inside 中
                                           CutCase{"a\xE4\xB8\xAD", 3, 1}, CutCase{"a\xE4\xB8\xAD", 4, 4},
                                           CutCase{"\xF0\x9F\x98\x80z", 3, 0},       // inside a 4-byte character
                                           CutCase{"\xC3\xA4\xC3\xA4", 3, 2},        // ää
                                           CutCase{"ab\x80\x80", 3, 3},              // stray continuation bytes
                                           CutCase{"\xE4\x80\x80\x80\x80", 4, 4}));  // lead byte out of reach

TEST(FoldAscii, FoldsOnlyAsciiLetters) {
  // Only A-Z are lowered. The backslash and the non-ASCII letter pass through unchanged.
  EXPECT_EQ(ce::FoldAscii(u"Software\\ZEQ\u00C4"), u"software\\zeq\u00C4");
  EXPECT_TRUE(ce::EqualsIgnoringAsciiCase(u"Velora", u"vELORA"));
  EXPECT_FALSE(ce::EqualsIgnoringAsciiCase(u"\u00C4", u"\u00E4"));
  // Strings of different length never compare equal, even when one is a prefix of the other.
  EXPECT_FALSE(ce::EqualsIgnoringAsciiCase(u"ab", u"abc"));
}

}  // namespace
