// The platform's locale formatting of dates and times. Both calls hand back
// text as the locale calls do (ce::WriteLocaleText): on any failure the
// caller's buffer is left untouched.
#pragma once

#include "platform/ce/locale.h"
#include "platform/ce/types.h"

constexpr DWORD DATE_SHORTDATE = 1;
constexpr DWORD DATE_LONGDATE = 2;
constexpr DWORD DATE_YEARMONTH = 8;

constexpr DWORD TIME_NOMINUTESORSECONDS = 1;
constexpr DWORD TIME_NOSECONDS = 2;
constexpr DWORD TIME_NOTIMEMARKER = 4;

// A null date is today's local date. The date's year, month and day must make
// a date (ERROR_INVALID_PARAMETER otherwise); its day of the week and time are
// not looked at. Without a picture, flags choose the locale's short date (0 or
// DATE_SHORTDATE), long date or year-month picture; a picture together with
// one of those flags, or two of them, fail with ERROR_INVALID_FLAGS.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer, int size);

// A null time is the current local time. Hour, minute, second and millisecond
// must be in range (ERROR_INVALID_PARAMETER otherwise); the date is not looked
// at. Without a picture the locale's time picture is used; the TIME_ flags
// leave elements out of either. Other flags fail with ERROR_INVALID_FLAGS.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR buffer, int size);
