#include "platform/ce/system_language.h"

#include "platform/ce/registry/registry.h"

namespace {

constexpr LANGID kEnglishUnitedStates = 0x0409;

}  // namespace

LANGID GetSystemDefaultLangID() {
  DWORD language = 0;
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, kSystemLanguageValue, &language))) {
    return kEnglishUnitedStates;
  }
  return static_cast<LANGID>(language);
}
