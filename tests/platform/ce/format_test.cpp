/*
 * Checks ce::FormatArgs, the template ce::Format and ce::FormatCounted against printf-style UTF-16
 * formats. Each FormatCase pairs a format and a vector of ce::FormatArg values with the exact text
 * expected. The cases are grouped into integers, flags with width and precision, text, characters,
 * pointers, reals and mismatched arguments. FormatCounted cases start from six '#' units, so the
 * expected buffer shows which units were written and whether a terminator followed.
 */
#include "platform/ce/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/text.h"

namespace {

// An enum argument formats as its integer value, 7.
enum Colour { kRed = 7 };

// Builds %p arguments from plain numbers.
const void* Address(uintptr_t value) { return reinterpret_cast<const void*>(value); }

struct FormatCase {
  const char16_t* format;
  std::vector<ce::FormatArg> args;
  std::u16string expected;
};

// gtest uses this to describe a case in failure output instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << '"' << ce::Utf16ToUtf8(c.format) << "\" with " << c.args.size() << " argument(s)";
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Formats) {
  const auto& c = GetParam();
  EXPECT_EQ(ce::FormatArgs(c.format, c.args), c.expected);
}

// Sizes follow 32-bit rules. "%u" of -1 gives 4294967295, and "%hd" of 70000 gives 70000 − 65536 =
// 4464. "%ld" of 0x100000005 keeps the low 32 bits, giving 5, and "%I32d" of 0x1FFFFFFFF gives −1.
// Only ll and I64 read all 64 bits, and a signed byte of −1 widens to ffffffff.
INSTANTIATE_TEST_SUITE_P(
    Integers, FormatTest,
    ::testing::Values(FormatCase{u"%d|%i", {42, -42}, u"42|-42"}, FormatCase{u"%u", {-1}, u"4294967295"},
                      FormatCase{u"%x %X", {-1, 0xABCDu}, u"ffffffff ABCD"}, FormatCase{u"%o", {8}, u"10"},
                      FormatCase{u"%d %d %d", {true, u'A', int8_t{-3}}, u"1 65 -3"},
                      FormatCase{u"%x", {int8_t{-1}}, u"ffffffff"}, FormatCase{u"%d", {kRed}, u"7"},
                      FormatCase{u"0x%x", {E_FAIL}, u"0x80004005"},
                      FormatCase{u"%d", {uint32_t{0x80000000}}, u"-2147483648"},
                      FormatCase{u"%hd %hd %hu", {70000, 65535, -1}, u"4464 -1 65535"},
                      FormatCase{u"%ld", {int64_t{0x100000005}}, u"5"},
                      FormatCase{u"%ld %lu", {int64_t{4294967295}, int64_t{0x1FFFFFFFF}}, u"-1 4294967295"},
                      FormatCase{u"%d", {int64_t{-5}}, u"-5"},
                      FormatCase{u"%lld", {std::numeric_limits<int64_t>::min()}, u"-9223372036854775808"},
                      FormatCase{u"%llu", {-1}, u"18446744073709551615"}, FormatCase{u"%lld", {UINT64_MAX}, u"-1"},
                      FormatCase{u"%I64d %I64x", {int64_t{-5}, uint64_t{0x123456789ABCDEF0}}, u"-5 123456789abcdef0"},
                      FormatCase{u"%I32d", {int64_t{0x1FFFFFFFF}}, u"-1"}));

// In "%05d" with −42 the sign comes first, then zeros up to width 5, giving "-0042". '-' overrides
// '0', and any precision turns zero padding into spaces, so "%08.3d" of −7 is "    -007". "%.0d"
// of 0 prints nothing. A negative * width means left-justify, a negative * precision counts as
// absent, and a 64-bit width keeps its low 32 bits, 3.
INSTANTIATE_TEST_SUITE_P(
    FlagsWidthPrecision, FormatTest,
    ::testing::Values(
        FormatCase{u"[%5d][%-5d]", {42, 42}, u"[   42][42   ]"}, FormatCase{u"%05d", {-42}, u"-0042"},
        FormatCase{u"%+d|% d|%+d", {42, 42, -42}, u"+42| 42|-42"}, FormatCase{u"%+u|% x", {42, 255}, u"42|ff"},
        FormatCase{u"%-+6d|", {42}, u"+42   |"}, FormatCase{u"%-05d|", {42}, u"42   |"},
        FormatCase{u"%.3d", {7}, u"007"}, FormatCase{u"%08.3d", {-7}, u"    -007"},
        FormatCase{u"[%.0d][%3.0d]", {0, 0}, u"[][   ]"}, FormatCase{u"%#o %#o %#.0o", {8, 0, 0}, u"010 0 0"},
        FormatCase{u"%#x %#X %#x", {255, 255, 0}, u"0xff 0XFF 0"}, FormatCase{u"%#08x", {255}, u"0x0000ff"},
        FormatCase{u"%*d|%-*d|", {5, 42, 5, 42}, u"   42|42   |"}, FormatCase{u"%*d|", {-5, 42}, u"42   |"},
        FormatCase{u"%.*d|%.*d", {4, 7, -1, 7}, u"0007|7"}, FormatCase{u"%*.*s|", {6, 2, u"abcdef"}, u"    ab|"},
        FormatCase{u"%*d", {int64_t{0x100000003}, 1}, u"  1"}, FormatCase{u"100%% %5%", {}, u"100% %"}));

// The expected result when %.1s cuts a two-unit character to its first unit.
const char16_t kHighSurrogate[] = {0xD83D, 0};

// %s, %ls and %ws take wide or narrow text, and narrow text is read as UTF-8, with an invalid byte
// becoming U+FFFD. A null prints "(null)", which %.3s cuts to "(nu". For %hs the precision counts
// input bytes, and a character cut short is dropped. Views are read for their own length, and
// width counts UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Text, FormatTest,
    ::testing::Values(FormatCase{u"%s|%ls|%ws", {u"abc", u"def", u"ghi"}, u"abc|def|ghi"},
                      FormatCase{u"%hs|%S", {"narrow", "also"}, u"narrow|also"},
                      FormatCase{u"%s", {u"\u4E2D\u6587"}, u"\u4E2D\u6587"},
                      FormatCase{u"<%s>", {u"\U0001F600"}, u"<\U0001F600>"},
                      FormatCase{u"%s|%ls", {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}, u"\u4E2D|\U0001F600"},
                      FormatCase{u"%hs|%S", {u"\u4E2D", u"wide"}, u"\u4E2D|wide"},
                      FormatCase{u"%hs", {"a\xFF"}, u"a\uFFFD"},
                      FormatCase{u"%s|%hs|%s",
                                 {static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr), nullptr},
                                 u"(null)|(null)|(null)"},
                      FormatCase{u"%.3s", {nullptr}, u"(nu"}, FormatCase{u"%.2s|%.0s|", {u"abc", u"abc"}, u"ab||"},
                      FormatCase{u"%.1s", {u"\U0001F600"}, kHighSurrogate},
                      FormatCase{u"%.3hs|%.4hs", {"a\xE4\xB8\xAD", "a\xE4\xB8\xAD"}, u"a|a\u4E2D"},
                      FormatCase{u"%s|%hs", {std::u16string_view(u"abcdef", 3), std::string_view("xyz", 2)}, u"abc|xy"},
                      FormatCase{u"[%5s][%-5s]", {u"ab", u"ab"}, u"[   ab][ab   ]"},
                      FormatCase{u"%05s", {u"ab"}, u"000ab"}, FormatCase{u"%3s", {u"\u4E2D"}, u"  \u4E2D"}));

// "%c" of 0x10041 keeps the low 16 bits and gives "A", whereas "%hc" of 0x1C4 gives U+FFFD.
INSTANTIATE_TEST_SUITE_P(Characters, FormatTest,
                         ::testing::Values(FormatCase{u"%c%c", {u'A', char16_t{0x4E2D}}, u"A\u4E2D"},
                                           FormatCase{u"%lc%wc", {0x263A, u'b'}, u"\u263Ab"},
                                           FormatCase{u"%c", {0x10041}, u"A"}, FormatCase{u"%hc%C", {'a', 'b'}, u"ab"},
                                           FormatCase{u"%hc", {0x1C4}, u"\uFFFD"},
                                           FormatCase{u"[%3c][%-3c]", {u'x', u'y'}, u"[  x][y  ]"}));

// %p prints uppercase hex padded to at least eight digits and prints longer values whole. Width
// then pads with spaces.
INSTANTIATE_TEST_SUITE_P(
    Pointers, FormatTest,
    ::testing::Values(FormatCase{u"%p", {Address(0x1234)}, u"00001234"},
                      FormatCase{u"%p", {static_cast<void*>(nullptr)}, u"00000000"},
                      FormatCase{u"%p", {Address(0xABCDEF12)}, u"ABCDEF12"},
                      FormatCase{u"%p", {Address(0x123456789A)}, u"123456789A"},
                      FormatCase{u"[%10p][%-10p]", {Address(0x1234), Address(0x1234)}, u"[  00001234][00001234  ]"}));

// Exponents have at least three digits, as in "e+003". %g switches to exponent form at 1e6 but not
// at 100000. Integer arguments are converted for %f. Infinities are padded with spaces even with
// the 0 flag.
INSTANTIATE_TEST_SUITE_P(
    Reals, FormatTest,
    ::testing::Values(FormatCase{u"%f|%F", {1.5, 1.0}, u"1.500000|1.000000"}, FormatCase{u"%.2f", {3.14159}, u"3.14"},
                      FormatCase{u"%f", {0.5f}, u"0.500000"},
                      FormatCase{u"%f|%.1f|%f", {-3, 4294967295u, int64_t{-1}}, u"-3.000000|4294967295.0|-1.000000"},
                      FormatCase{u"%e|%E", {1234.5, 0.00012}, u"1.234500e+003|1.200000E-004"},
                      FormatCase{u"%e|%.3e", {1e100, 0.0}, u"1.000000e+100|0.000e+000"},
                      FormatCase{u"%g|%g|%g|%G", {0.0001, 100000.0, 1e6, 1e-10}, u"0.0001|100000|1e+006|1E-010"},
                      FormatCase{u"%#g|%#.0f", {1.5, 2.0}, u"1.50000|2."},
                      FormatCase{u"[%10.3f][%-8.1f]", {-2.5, 2.5}, u"[    -2.500][2.5     ]"},
                      FormatCase{u"%08.2f|%010.2e", {-2.5, 2.5}, u"-0002.50|02.50e+000"},
                      FormatCase{u"%+.1f|% .1f", {2.0, 2.0}, u"+2.0| 2.0"},
                      FormatCase{u"%*.*f", {7, 2, 1.0}, u"   1.00"},
                      FormatCase{u"%f|%05f|%F",
                                 {std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::infinity()},
                                 u"inf| -inf|INF"}));

// A conversion without a usable argument is written out as it stands and
// leaves the argument for the next one.
INSTANTIATE_TEST_SUITE_P(
    Mismatches, FormatTest,
    ::testing::Values(FormatCase{u"%d", {}, u"%d"}, FormatCase{u"%d %d", {1}, u"1 %d"},
                      FormatCase{u"%-5.2ld", {}, u"%-5.2ld"}, FormatCase{u"%s", {42}, u"%s"},
                      FormatCase{u"%d %s", {u"x"}, u"%d x"}, FormatCase{u"%d %f", {1.5}, u"%d 1.500000"},
                      FormatCase{u"%c|%p", {1.5, 2}, u"%c|%p"}, FormatCase{u"%*d %d", {5}, u"%*d 5"},
                      FormatCase{u"%*d %s", {u"w", 3}, u"%*d w"}, FormatCase{u"%.*s %f", {1.5}, u"%.*s 1.500000"},
                      FormatCase{u"%y %d", {7}, u"%y 7"}, FormatCase{u"%n%d", {7}, u"%n7"},
                      FormatCase{u"abc%", {}, u"abc%"}, FormatCase{u"x%-5", {1}, u"x%-5"},
                      FormatCase{u"%ll", {1}, u"%ll"}));

// A null format gives empty text whatever arguments follow.
TEST(Format, NullFormatGivesEmptyText) {
  EXPECT_EQ(ce::Format(nullptr, 1, u"x"), u"");
  EXPECT_EQ(ce::FormatArgs(nullptr, {}), u"");
}

// Each argument keeps its own type, so the uint64_t reaches %I64X with all 64 bits and the short
// is formatted as −2.
TEST(Format, TemplateFormKeepsEachArgumentsType) {
  const std::u16string owned = u"owned";
  char16_t mutableText[] = u"mutable";
  const uint64_t big = 0x1122334455667788;
  EXPECT_EQ(ce::Format(u"%s %s %s %I64X %d", owned, mutableText, std::string("utf8"), big, short{-2}),
            u"owned mutable utf8 1122334455667788 -2");
  EXPECT_EQ(ce::Format(u"no arguments"), u"no arguments");
}

struct CountedCase {
  size_t count;
  const char16_t* format;
  std::vector<ce::FormatArg> args;
  int result;
  // With count 0, a null format or a zero count writes nothing at all.
  std::u16string buffer;  // the whole buffer afterwards; '#' is what was there before
};

void PrintTo(const CountedCase& c, std::ostream* os) {
  *os << "count " << c.count << ", \"" << (c.format ? ce::Utf16ToUtf8(c.format) : "(null)") << '"';
}

class FormatCountedTest : public ::testing::TestWithParam<CountedCase> {};

TEST_P(FormatCountedTest, WritesAtMostCountUnits) {
  const auto& c = GetParam();
  // Six '#' units, so units past count can be seen to stay unwritten.
  std::u16string buffer(6, u'#');
  EXPECT_EQ(ce::FormatCounted(buffer.data(), c.count, c.format, c.args), c.result);
  EXPECT_EQ(buffer, c.buffer);
}

// Count 5 with "abc" writes the text and a terminator and returns 3. Count 3 fits the text
// exactly, with no terminator, and also returns 3. Count 2 writes "ab" and returns −1. A null
// format writes only a terminator and returns 0. "%10d" with count 3 writes the first three
// padding spaces. The result counts UTF-16 units, so the two-unit text returns 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatCountedTest,
    ::testing::Values(CountedCase{5, u"abc", {}, 3, std::u16string(u"abc\0##", 6)},
                      CountedCase{3, u"abc", {}, 3, u"abc###"}, CountedCase{2, u"abc", {}, -1, u"ab####"},
                      CountedCase{0, u"abc", {}, -1, u"######"}, CountedCase{0, u"", {}, 0, u"######"},
                      CountedCase{1, u"", {}, 0, std::u16string(u"\0#####", 6)},
                      CountedCase{4, nullptr, {}, 0, std::u16string(u"\0#####", 6)},
                      CountedCase{6, u"%d", {123456}, 6, u"123456"}, CountedCase{5, u"%d", {123456}, -1, u"12345#"},
                      CountedCase{3, u"%10d", {1}, -1, u"   ###"},
                      CountedCase{4, u"%s", {u"\u4E2D\u6587"}, 2, std::u16string(u"\u4E2D\u6587\0###", 6)}));

TEST(FormatCounted, TemplateFormFormatsItsArguments) {
  char16_t buffer[8];
  // "n=42" is four units, and a fifth holds the terminator.
  EXPECT_EQ(ce::FormatCounted(buffer, 8, u"%s=%d", u"n", 42), 4);
  EXPECT_EQ(std::u16string(buffer), u"n=42");
  // "name=123456" is 11 units, so only the first eight fit, with no terminator, and the call
  // returns −1. The buffer is therefore read with an explicit length.
  EXPECT_EQ(ce::FormatCounted(buffer, 8, u"%s=%d", u"name", 123456), -1);
  EXPECT_EQ(std::u16string(buffer, 8), u"name=123");
}

}  // namespace
