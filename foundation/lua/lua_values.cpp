/*
 * Implements the boundary conversions. Integers come in floored, keeping only their low 32 bits.
 * Fractions go out through single precision and FloatToFixed. Text passes through the UTF-8 and
 * UTF-16 converters. The stack helpers wrap these around lua_tonumber, lua_tolstring and the push
 * calls.
 */
#include "foundation/lua/lua_values.h"

#include <cmath>

#include "foundation/lua/fixed_point.h"
#include "platform/ce/text.h"

namespace zentrix {

namespace {

constexpr double kTwoTo32 = 4294967296.0;

}  // namespace

uint32_t LuaToUInt32(lua_Number value) {
  const double whole = std::floor(value);
  if (!std::isfinite(whole)) return 0;
  // fmod is exact, so every integer keeps its low 32 bits, however large.
  double low = std::fmod(whole, kTwoTo32);
  // fmod keeps the dividend's sign: -1 gives -1, and adding 2^32 makes 4294967295, the same word
  // that 4294967295 itself gives.
  if (low < 0) low += kTwoTo32;
  return static_cast<uint32_t>(low);
}

// Reads the low 32 bits as signed, so 4294967295 and -1 both give -1.
int32_t LuaToInt32(lua_Number value) { return static_cast<int32_t>(LuaToUInt32(value)); }

// Example: 1/3 becomes the nearest float, which truncates to 21845 in 16.16 and crosses as
// 21845/65536.
lua_Number FloatToLua(double value) { return RawFixedToLua(FloatToFixed(static_cast<float>(value))); }

int32_t LuaToRawFixed(lua_Number value) { return FloatToFixed(static_cast<float>(value)); }

lua_Number RawFixedToLua(int32_t raw) { return raw / 65536.0; }

Velora::string LuaToString(std::string_view utf8) {
  const std::u16string units = ce::Utf8ToUtf16(utf8);
  return Velora::string(units.data(), static_cast<int32_t>(units.size()));
}

std::string StringToLua(std::u16string_view text) { return ce::Utf16ToUtf8(text); }

int32_t ToInt32(lua_State* L, int index) { return LuaToInt32(lua_tonumber(L, index)); }

uint32_t ToUInt32(lua_State* L, int index) { return LuaToUInt32(lua_tonumber(L, index)); }

Velora::string ToString(lua_State* L, int index) {
  const int type = lua_type(L, index);
  // Any other type gives the empty string here, so lua_tolstring below only ever sees a string or
  // a number and never returns null.
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return Velora::string();
  // A copy is converted, not the slot itself: a number turned into a string in
  // place would derail a caller's lua_next walk.
  lua_pushvalue(L, index);
  size_t length = 0;
  const char* bytes = lua_tolstring(L, -1, &length);
  Velora::string text = LuaToString(std::string_view(bytes, length));
  lua_pop(L, 1);
  return text;
}

void PushFloat(lua_State* L, double value) { lua_pushnumber(L, FloatToLua(value)); }

void PushString(lua_State* L, std::u16string_view text) {
  const std::string utf8 = StringToLua(text);
  lua_pushlstring(L, utf8.data(), utf8.size());
}

void PushString(lua_State* L, const Velora::string& text) {
  PushString(L, std::u16string_view(text.c_str(), static_cast<size_t>(text.length())));
}

}  // namespace zentrix
