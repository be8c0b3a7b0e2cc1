/*
 * Both language queries read a REG_DWORD under one device key, answering English, United States
 * when the read fails.
 */
#include "platform/ce/system_language.h"

#include "platform/ce/registry/registry.h"

namespace {

constexpr LANGID kEnglishUnitedStates = 0x0409;

LANGID LanguageSetting(const char16_t* valueName) {
  DWORD language = 0;
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, valueName, &language))) {
    return kEnglishUnitedStates;
  }
  // Only the low 16 bits are kept, since LANGID is uint16_t.
  return static_cast<LANGID>(language);
}

}  // namespace

LANGID GetSystemDefaultLangID() { return LanguageSetting(kSystemLanguageValue); }

LANGID GetUserDefaultUILanguage() { return LanguageSetting(kUiLanguageValue); }
