/*
 * Answers GetLocaleInfoW and SetLocaleInfoW for the one English locale. Day and month names come
 * from fixed tables, while the date and time pictures and the day markers live in one
 * mutex-guarded settings record that SetLocaleInfoW overwrites. LocaleValue picks the value,
 * checking the fixed names before it takes the lock, and WriteLocaleText hands it to the caller's
 * buffer, with size 0 as the length query.
 */
#include "platform/ce/locale.h"

#include <array>
#include <string_view>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace ce {
namespace {

constexpr std::array<std::u16string_view, 7> kDayNames = {
    u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"};
constexpr std::array<std::u16string_view, 7> kShortDayNames = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
constexpr std::array<std::u16string_view, 12> kMonthNames = {u"January",
                                                             u"February",
                                                             u"March",
                                                             u"April",
                                                             u"May",
                                                             u"June",
                                                             u"July",
                                                             u"August",
                                                             u"September",
                                                             u"October",
                                                             u"November",
                                                             u"December"};
constexpr std::array<std::u16string_view, 12> kShortMonthNames = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// Starting values of the user's settings; each field is one LCTYPE, which Setting maps to it.
struct UserSettings {
  std::u16string shortDate = u"M/d/yy";
  std::u16string longDate = u"dddd, MMMM dd, yyyy";
  std::u16string yearMonth = u"MMMM, yyyy";
  std::u16string time = u"h:mm:ss tt";
  std::u16string morning = u"AM";
  std::u16string afternoon = u"PM";
};

// The user's settings, which SetLocaleInfoW changes.
Mutex g_mutex;
UserSettings g_settings GUARDED_BY(g_mutex);

bool IsOurLocale(LCID locale) {
  return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_EN_US;
}

// One list of changeable types for both reading and writing; null for the fixed names,
// LOCALE_ITIME and anything unknown, which SetLocaleInfoW then rejects.
std::u16string* Setting(LCTYPE type) REQUIRES(g_mutex) {
  switch (type) {
    case LOCALE_SSHORTDATE: return &g_settings.shortDate;
    case LOCALE_SLONGDATE: return &g_settings.longDate;
    case LOCALE_SYEARMONTH: return &g_settings.yearMonth;
    case LOCALE_STIMEFORMAT: return &g_settings.time;
    case LOCALE_S1159: return &g_settings.morning;
    case LOCALE_S2359: return &g_settings.afternoon;
    default: return nullptr;
  }
}

// Hours written as H or HH outside quoted text make a 24-hour clock.
bool HasTwentyFourHours(std::u16string_view picture) {
  bool quoted = false;
  for (const char16_t unit : picture) {
    // A quote toggles literal text, so "h:mm 'H'" gives false and "H:mm" gives true.
    if (unit == u'\'') quoted = !quoted;
    if (!quoted && unit == u'H') return true;
  }
  return false;
}

std::optional<std::u16string_view> Fixed(LCTYPE type) {
  // Each range is its first constant plus an index: LOCALE_SDAYNAME1 + 2 (0x2C) gives
  // kDayNames[2], Wednesday.
  if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7) return kDayNames[type - LOCALE_SDAYNAME1];
  if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7) {
    return kShortDayNames[type - LOCALE_SABBREVDAYNAME1];
  }
  if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12) return kMonthNames[type - LOCALE_SMONTHNAME1];
  if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12) {
    return kShortMonthNames[type - LOCALE_SABBREVMONTHNAME1];
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> LocaleValue(LCID locale, LCTYPE type) {
  if (!IsOurLocale(locale)) return std::nullopt;
  // Fixed names need no lock; only the settings record is shared.
  if (const auto fixed = Fixed(type)) return std::u16string(*fixed);
  MutexLock lock(g_mutex);
  // Worked out from the time picture on each call, so it follows every change to
  // LOCALE_STIMEFORMAT.
  if (type == LOCALE_ITIME) return HasTwentyFourHours(g_settings.time) ? u"1" : u"0";
  if (const std::u16string* setting = Setting(type)) return *setting;
  return std::nullopt;
}

int WriteLocaleText(std::u16string_view value, LPWSTR buffer, int size) {
  // The count includes the terminator: "AM" needs 3 units.
  const int needed = static_cast<int>(value.size()) + 1;
  if (size == 0) return needed;
  if (size < needed || buffer == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  value.copy(buffer, value.size());
  buffer[value.size()] = u'\0';
  return needed;
}

}  // namespace ce

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size) {
  const auto value = ce::LocaleValue(locale, type);
  // A negative size, or a nonzero size with no buffer, fails here with ERROR_INVALID_PARAMETER
  // before WriteLocaleText could report ERROR_INSUFFICIENT_BUFFER.
  if (!value || size < 0 || (size > 0 && buffer == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return ce::WriteLocaleText(*value, buffer, size);
}

BOOL SetLocaleInfoW(LCID locale, LCTYPE type, LPCWSTR value) {
  if (!ce::IsOurLocale(locale) || value == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ce::MutexLock lock(ce::g_mutex);
  std::u16string* setting = ce::Setting(type);
  // Reached for the fixed names and LOCALE_ITIME as well as unknown types.
  if (setting == nullptr) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  *setting = value;
  return TRUE;
}
