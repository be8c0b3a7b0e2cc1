/*
 * Tests the conversions between Lua values and native numbers and text. Numbers enter floored and
 * reduced to their low 32 bits, with NaN and infinities giving 0. Integers leave exactly, and
 * floats leave through a 16.16 fixed-point word. UTF-8 enters as UTF-16 and leaves as UTF-8 again,
 * with bad input replaced by U+FFFD. The stack helpers apply the same conversions to a slot's
 * value.
 */
#include "foundation/lua/lua_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/lua/call_context.h"
#include "tests/support/foundation/bstring_probe.h"

namespace {

using velora::testing::Text;

struct IntegerCase {
  const char* what;
  double in;
  // The expected 32-bit pattern; the signed check reads the same bits as int32_t.
  uint32_t bits;
};

TEST(LuaValues, NumbersEnterFlooredToTheirLow32Bits) {
  // Worked values: -2.25 floors to -3, which is 0xFFFFFFFD. -(2^40) - 1 is congruent to -1 modulo
  // 2^32, so it gives 0xFFFFFFFF. 2^31 gives 0x80000000, which is INT32_MIN as signed.
  const IntegerCase cases[] = {
      {"whole", 42, 42},
      {"fraction floors", 2.75, 2},
      {"negative fraction floors down", -0.5, 0xFFFFFFFF},
      {"negative floors down", -2.25, 0xFFFFFFFD},
      {"minus one", -1, 0xFFFFFFFF},
      {"largest unsigned", 4294967295.0, 0xFFFFFFFF},
      {"2^32 wraps to zero", 4294967296.0, 0},
      {"2^32 + 5 keeps the low bits", 4294967301.0, 5},
      {"2^52 + 7 keeps the low bits", 4503599627370503.0, 7},
      {"2^60 + 1024 keeps the low bits", std::ldexp(1.0, 60) + 1024, 1024},
      {"-(2^40) - 1 keeps the low bits", -1099511627777.0, 0xFFFFFFFF},
      {"largest int32 + 1", 2147483648.0, 0x80000000},
      {"smallest int32", -2147483648.0, 0x80000000},
      {"minus zero", -0.0, 0},
      {"NaN", std::nan(""), 0},
      {"infinity", std::numeric_limits<double>::infinity(), 0},
      {"minus infinity", -std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zentrix::LuaToUInt32(c.in), c.bits) << c.what;
    EXPECT_EQ(zentrix::LuaToInt32(c.in), static_cast<int32_t>(c.bits)) << c.what;
  }
}

// A scoped enum and a plain one, to show IntegerToLua accepts both.
enum class Colour : uint8_t { kRed = 3 };
enum Plain { kPlainSeven = 7 };

TEST(LuaValues, IntegersLeaveExactly) {
  EXPECT_EQ(zentrix::IntegerToLua(4294967295u), 4294967295.0);
  EXPECT_EQ(zentrix::IntegerToLua(-1), -1.0);
  EXPECT_EQ(zentrix::IntegerToLua(int64_t{1} << 40), 1099511627776.0);
  EXPECT_EQ(zentrix::IntegerToLua(uint16_t{70}), 70.0);
  EXPECT_EQ(zentrix::IntegerToLua(Colour::kRed), 3.0);
  EXPECT_EQ(zentrix::IntegerToLua(kPlainSeven), 7.0);
}

struct FloatCase {
  const char* what;
  // out is the native value handed over, and seen is the number Lua reads.
  double out;
  double seen;
};

TEST(LuaValues, FloatsLeaveThroughSinglePrecisionFixedPoint) {
  // 1/3 times 65536 is about 21845.33, which truncates to 21845. 40000.5 times 65536 exceeds the
  // int32 range, so Lua reads the largest word divided by 65536. The 1e-10 case reads as one step
  // rather than zero.
  const FloatCase cases[] = {
      {"half", 0.5, 0.5},
      {"minus one and three quarters", -1.75, -1.75},
      {"a third truncates to 16 fraction bits", 1.0 / 3, 21845 / 65536.0},
      {"minus a third truncates toward zero", -1.0 / 3, -21845 / 65536.0},
      {"below one step reads one step", 1e-10, 1 / 65536.0},
      {"zero", 0, 0},
      {"a large whole value", 40000.5, 2147483647 / 65536.0},
      {"NaN", std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(zentrix::FloatToLua(c.out), c.seen) << c.what;
}

TEST(LuaValues, UnconvertedValuesCrossAsTheRawFixedPointWord) {
  // 0.5 times 65536 is 32768, and -1.75 times 65536 is -114688. The reverse direction divides by
  // the same factor.
  EXPECT_EQ(zentrix::LuaToRawFixed(0.5), 32768);
  EXPECT_EQ(zentrix::LuaToRawFixed(-1.75), -114688);
  EXPECT_EQ(zentrix::RawFixedToLua(32768), 0.5);
  EXPECT_EQ(zentrix::RawFixedToLua(-114688), -1.75);
}

struct TextCase {
  const char* what;
  std::string utf8;
  std::u16string utf16;
};

TEST(LuaValues, TextEntersAsUtf16) {
  // Each bad or cut byte becomes its own U+FFFD, so the two bytes left of a three-byte sequence
  // give two replacements.
  const TextCase cases[] = {
      {"ascii", "Velora", u"Velora"},
      {"umlauts",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       u"Gr\u00FC\u00DF"
       "e"},
      {"outside the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"zero byte inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"bad byte",
       "a\xFF"
       "b",
       u"a\uFFFD"
       "b"},
      {"cut sequence, one replacement per byte", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
      {"empty", "", u""},
  };
  // Text turns the converted string into a std::u16string for comparison.
  for (const auto& c : cases) EXPECT_EQ(Text(zentrix::LuaToString(c.utf8)), c.utf16) << c.what;
}

TEST(LuaValues, TextLeavesAsUtf8) {
  // A lone surrogate of either kind leaves as EF BF BD, the UTF-8 form of U+FFFD.
  const TextCase cases[] = {
      {"ascii", "Velora", u"Velora"},
      {"umlauts",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       u"Gr\u00FC\u00DF"
       "e"},
      {"surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"zero unit inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"lone high surrogate", "a\xEF\xBF\xBD", std::u16string(u"a") + char16_t(0xD800)},
      {"lone low surrogate",
       "\xEF\xBF\xBD"
       "b",
       std::u16string(1, char16_t(0xDC00)) + u"b"},
  };
  for (const auto& c : cases) EXPECT_EQ(zentrix::StringToLua(c.utf16), c.utf8) << c.what;
}

class LuaValuesOnAStack : public ::testing::Test {
 protected:
  // Each test gets a fresh state of its own, closed in the destructor.
  LuaValuesOnAStack() : L(lua_extras::NewState()) {}
  ~LuaValuesOnAStack() override { lua_close(L); }
  lua_State* L;
};

TEST_F(LuaValuesOnAStack, ReadsConvertTheSlotsValue) {
  lua_pushnumber(L, -0.5);
  lua_pushnumber(L, 4294967295.0);
  lua_pushstring(L, "12.9");
  lua_pushboolean(L, 1);
  // -0.5 floors to -1, and the string "12.9" reads as its number and floors to 12. A boolean reads
  // as 0.
  EXPECT_EQ(zentrix::ToInt32(L, 1), -1);
  EXPECT_EQ(zentrix::ToUInt32(L, 2), 0xFFFFFFFFu);
  EXPECT_EQ(zentrix::ToInt32(L, 3), 12) << "a numeric string reads as its number";
  EXPECT_EQ(zentrix::ToInt32(L, 4), 0) << "not a number";
  EXPECT_EQ(lua_gettop(L), 4);
}

TEST_F(LuaValuesOnAStack, ToStringLeavesANumberSlotANumber) {
  lua_pushnumber(L, 2.5);
  lua_pushstring(L, "\xC3\xA4");
  lua_newtable(L);
  EXPECT_EQ(Text(zentrix::ToString(L, 1)), u"2.5");
  // lua_tolstring would turn a number slot into a string in place. The type check shows ToString
  // leaves the slot a number.
  EXPECT_EQ(lua_type(L, 1), LUA_TNUMBER);
  EXPECT_EQ(Text(zentrix::ToString(L, -2)), u"\u00E4");
  EXPECT_EQ(Text(zentrix::ToString(L, 3)), u"") << "a table has no text";
  EXPECT_EQ(lua_gettop(L), 3);
}

TEST_F(LuaValuesOnAStack, PushesConvertOnTheWayOut) {
  zentrix::PushInteger(L, 4294967295u);
  zentrix::PushFloat(L, 1.0 / 3);
  zentrix::PushString(L, Velora::string(u"\u00E4\u4E2D"));
  // The length-taking view keeps the zero unit, so the Lua string carries all three bytes.
  zentrix::PushString(L, std::u16string_view(u"x\0y", 3));
  EXPECT_EQ(lua_tonumber(L, 1), 4294967295.0);
  EXPECT_EQ(lua_tonumber(L, 2), 21845 / 65536.0);
  EXPECT_STREQ(lua_tostring(L, 3), "\xC3\xA4\xE4\xB8\xAD");
  size_t length = 0;
  const char* bytes = lua_tolstring(L, 4, &length);
  EXPECT_EQ(std::string(bytes, length), std::string("x\0y", 3));
}

}  // namespace
