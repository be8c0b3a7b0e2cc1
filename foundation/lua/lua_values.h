// The one pair of conversions for every value that crosses between native
// code and Lua. The phone's Lua numbers are 16.16 fixed point; ours are
// doubles, so an integer n crosses as the number n, and only the 16.16 rules
// (flooring on the way in, single-precision fixed point for fractions on the
// way out) survive. Text is UTF-16 inside and UTF-8 in Lua. No binding
// converts by hand: a value converted twice differently is a bug a script can
// see.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/strings/bstring.h"
#include "lua.hpp"

namespace zentrix {

// Values that cross as whole numbers; bool crosses as a boolean instead.
template <class T>
concept ScriptInteger = (std::integral<T> && !std::same_as<T, bool>) || std::is_enum_v<T>;

// In, as an integer: floor (the phone's arithmetic shift), then the low 32
// bits, so that -1 and 4294967295 both give 0xFFFFFFFF. NaN and the
// infinities give 0.
uint32_t LuaToUInt32(lua_Number value);
int32_t LuaToInt32(lua_Number value);

// Out, an integer: exactly.
template <ScriptInteger T>
lua_Number IntegerToLua(T value) {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<lua_Number>(static_cast<std::underlying_type_t<T>>(value));
  } else {
    return static_cast<lua_Number>(value);
  }
}

// Out, a non-integer: through single precision and 16.16, as the phone's
// scripts see it (1/3 reads 21845/65536; magnitudes of 32768 or more saturate).
lua_Number FloatToLua(double value);

// Values kept "unconverted": native code holds the 16.16 word itself (a
// timer's 0.5 is 32768).
int32_t LuaToRawFixed(lua_Number value);
lua_Number RawFixedToLua(int32_t raw);

// Text: malformed UTF-8 and lone surrogates become U+FFFD.
Velora::string LuaToString(std::string_view utf8);
std::string StringToLua(std::u16string_view text);

// The same on a state's stack.
int32_t ToInt32(lua_State* L, int index);
uint32_t ToUInt32(lua_State* L, int index);
// A string or number at the index; the empty string for anything else.
Velora::string ToString(lua_State* L, int index);

template <ScriptInteger T>
void PushInteger(lua_State* L, T value) {
  lua_pushnumber(L, IntegerToLua(value));
}
void PushFloat(lua_State* L, double value);
void PushString(lua_State* L, std::u16string_view text);
void PushString(lua_State* L, const Velora::string& text);

}  // namespace zentrix
