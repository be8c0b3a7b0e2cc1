// The phone's one locale (English, United States) as GetLocaleInfoW answers
// it. The settings that a user can change on the phone (date and time
// pictures, the day-time markers) are kept for the process and may be changed
// with SetLocaleInfoW; names of days and months are fixed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ce/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;
constexpr LCID LOCALE_EN_US = 0x409;

constexpr LCTYPE LOCALE_SSHORTDATE = 0x1F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x20;
constexpr LCTYPE LOCALE_ITIME = 0x23;      // "1" for a 24-hour clock, "0" for 12 hours
constexpr LCTYPE LOCALE_S1159 = 0x28;      // the morning marker
constexpr LCTYPE LOCALE_S2359 = 0x29;      // the afternoon marker
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x2A;  // Monday; ..7 is Sunday
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x31;
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x38;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x44;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
constexpr LCTYPE LOCALE_SYEARMONTH = 0x1006;

constexpr LONG ERROR_INVALID_FLAGS = 1004;

// Writes the value and its terminator, answering the units written; with a
// size of 0 answers the units needed. Fails (0) with ERROR_INVALID_PARAMETER
// for another locale or an unknown type and ERROR_INSUFFICIENT_BUFFER when the
// value does not fit.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);

// Takes the date and time pictures and the markers. LOCALE_ITIME is not set
// directly: it follows the time picture ("1" when its hours are H or HH), so
// the clock and the picture can never disagree. Other types fail with
// ERROR_INVALID_FLAGS.
BOOL SetLocaleInfoW(LCID locale, LCTYPE type, LPCWSTR value);

namespace ce {

// The value of a type, or nullopt for another locale or an unknown type.
std::optional<std::u16string> LocaleValue(LCID locale, LCTYPE type);

// How every locale call hands back text: the value and its terminator when
// they fit in `size` units (answering the units written), the units needed
// when `size` is 0, otherwise 0 with ERROR_INSUFFICIENT_BUFFER and the buffer
// left untouched.
int WriteLocaleText(std::u16string_view value, LPWSTR buffer, int size);

}  // namespace ce
