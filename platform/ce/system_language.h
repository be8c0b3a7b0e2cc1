// The language the phone's system runs in. It is the device's setting:
// HKEY_LOCAL_MACHINE "Software\Velora\Device\Locale", REG_DWORD
// "SystemLanguage", a language identifier; absent (or unreadable) it is
// English, United States.
#pragma once

#include "platform/ce/types.h"

using LANGID = uint16_t;

inline constexpr char16_t kSystemLanguageKey[] = u"Software\\Velora\\Device\\Locale";
inline constexpr char16_t kSystemLanguageValue[] = u"SystemLanguage";

LANGID GetSystemDefaultLangID();

// The language of the phone's user interface: REG_DWORD "UILanguage" under
// the same key; English, United States when absent.
inline constexpr char16_t kUiLanguageValue[] = u"UILanguage";
LANGID GetUserDefaultUILanguage();
