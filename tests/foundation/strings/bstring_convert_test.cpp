/*
 * Tests how BString is made from UTF-8 and 8-bit text and how it reads numbers. Conversions that
 * take a count keep zero bytes, and invalid UTF-8 gives an empty string. Null input throws with a
 * message that names the call. ToLong and ToUInt answer a value with a set flag, and TryGetInt
 * writes its output only when that flag is set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/base/text_exception.h"
#include "foundation/strings/bstring.h"
#include "tests/support/foundation/bstring_probe.h"

namespace {

using Bstrlib::BString;
using velora::testing::Text;

struct Utf8Case {
  const char* what;
  std::string bytes;
  std::u16string expected;
};

// Bytes that are not valid UTF-8, including a sequence cut short at the end, give an empty string
// rather than part of the text.
TEST(BStringConvert, Utf8OfAGivenCount) {
  const Utf8Case cases[] = {
      {"plain", "Velora", u"Velora"},
      {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
      {"zero bytes inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"no bytes", "", u""},
      {"bad byte", "ab\xFF", u""},
      {"cut sequence", "\xE4\xB8", u""},
  };
  for (const auto& c : cases) {
    const BString s = BString::__UTF8ToBString(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(Text(s), c.expected) << c.what;
  }
  // The form without a count reads up to the terminating zero byte.
  EXPECT_EQ(Text(BString::__UTF8ToBString("\xC3\xA4")), u"\u00E4");
}

TEST(BStringConvert, NullTextsThrowWithTheirText) {
  const char* null = nullptr;
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { BString::__UTF8ToBString(null); }, "BString::__UTF8ToBString -- null pointer passed."},
      {[&] { BString::__UTF8ToBString(null, 3); }, "BString::__UTF8ToBString -- null pointer passed."},
      {[&] { BString::__ASCIIToBString(null); }, "BString::__ASCIIToBString -- null pointer passed."},
      {[&] { BString::__ASCIIToBString(null, 1); }, "BString::__ASCIIToBString -- null pointer passed."},
  };
  // Each call must throw; a call that returns is a failure, and the message must match exactly.
  for (const auto& [call, text] : cases) {
    try {
      call();
      ADD_FAILURE() << "no exception for " << text;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), text);
    }
  }
}

TEST(BStringConvert, EightBitTextIsLatinOneWhateverTheLocale) {
  // Each byte becomes the code unit of the same value, so 0xFC becomes U+00FC.
  EXPECT_EQ(Text(BString::__ASCIIToBString("Gr\xFC\xDF")), u"Gr\u00FC\u00DF");
  // With a count, the zero byte is kept as a unit.
  EXPECT_EQ(Text(BString::__ASCIIToBString("ab\0c", 4)), std::u16string(u"ab\0c", 4));
}

struct NumberCase {
  std::u16string text;
  bool longSet;
  int32_t longValue;
  bool unsignedSet;
  uint32_t unsignedValue;
};

class BStringNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(BStringNumberTest, ReadsLikeTheCLibrary) {
  const auto& c = GetParam();
  const BString s(c.text.c_str());
  const auto asLong = s.ToLong();
  EXPECT_EQ(asLong.set, c.longSet);
  if (c.longSet) {
    EXPECT_EQ(asLong.value, c.longValue);
  }
  const auto asUnsigned = s.ToUInt();
  EXPECT_EQ(asUnsigned.set, c.unsignedSet);
  if (c.unsignedSet) {
    EXPECT_EQ(asUnsigned.value, c.unsignedValue);
  }
  int32_t out = 99;
  EXPECT_EQ(s.TryGetInt(out), c.longSet);
  // When nothing is read, out keeps its 99.
  EXPECT_EQ(out, c.longSet ? c.longValue : 99);
}

// Leading digits are read and the rest ignored, so "12abc" gives 12, and leading white space is
// skipped. The unsigned form of -7 wraps to 4294967289, that is 2^32 - 7. "4294967296" is 2^32 and
// gives 0 for both forms, and "2147483648" reads as the lowest 32-bit signed value.
INSTANTIATE_TEST_SUITE_P(Cases, BStringNumberTest,
                         ::testing::Values(NumberCase{u"12abc", true, 12, true, 12},
                                           NumberCase{u"abc", false, 0, false, 0}, NumberCase{u"", false, 0, false, 0},
                                           NumberCase{u"  \t-7", true, -7, true, 4294967289u},
                                           NumberCase{u"+5", true, 5, true, 5}, NumberCase{u"-", false, 0, false, 0},
                                           NumberCase{u"-1", true, -1, true, 4294967295u},
                                           NumberCase{u"4294967296", true, 0, true, 0},
                                           NumberCase{u"2147483648", true, -2147483647 - 1, true, 2147483648u}));

TEST(BStringConvert, UnsetOptionalEqualsOnlyUnset) {
  EXPECT_TRUE(BString(u"x").ToLong() == BString(u"y").ToLong());
  // An unset result never equals a set one, even one holding 0.
  EXPECT_FALSE(BString(u"x").ToLong() == BString(u"0").ToLong());
  // Set results compare by value: "3" and "3z" both read 3.
  EXPECT_TRUE(BString(u"3").ToLong() == BString(u"3z").ToLong());
}

}  // namespace
