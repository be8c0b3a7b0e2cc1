/*
 * Acts as a loader for ril.dll. LoadLibraryW counts loads under g_mutex and hands out the fixed
 * kRilModule value, and GetProcAddressW maps export names to the functions of ril.h only while a
 * load is outstanding. FreeLibrary takes one load back. Registry values under kRadioInterfaceKey
 * are read at each call, so a test can change them between calls.
 */
#include "platform/ril/ril_library.h"

#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/ril/ril.h"

namespace {

constexpr LONG kModuleNotFound = 126;
const HMODULE kRilModule = reinterpret_cast<HMODULE>(uintptr_t{0x52490000});

// How many loads of the library are not yet freed.
ce::Mutex g_mutex;
// A second load returns the same handle and needs its own FreeLibrary before GetProcAddressW stops
// answering.
unsigned g_loads GUARDED_BY(g_mutex) = 0;

bool RadioAbsent() {
  DWORD absent = 0;
  return SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"Absent", &absent)) && absent != 0;
}

bool ExportMissing(std::u16string_view name) {
  // The stored name is read into 64 characters and compared up to its first NUL. A missing value
  // hides no export.
  char16_t missing[64] = {};
  return SUCCEEDED(RegistryGetString(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"MissingExport", missing, 64)) &&
         name == missing;
}

bool Loaded() {
  ce::MutexLock lock(g_mutex);
  return g_loads > 0;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR name) {
  if (name == nullptr || !ce::EqualsIgnoringAsciiCase(name, u"ril.dll") || RadioAbsent()) {
    SetLastError(kModuleNotFound);
    return nullptr;
  }
  ce::MutexLock lock(g_mutex);
  ++g_loads;
  return kRilModule;
}

void* GetProcAddressW(HMODULE module, LPCWSTR procName) {
  if (module != kRilModule || procName == nullptr || !Loaded()) return nullptr;
  const std::u16string_view name(procName);
  if (ExportMissing(name)) return nullptr;
  if (name == u"RIL_Initialize") return reinterpret_cast<void*>(&RIL_Initialize);
  if (name == u"RIL_GetUserIdentity") return reinterpret_cast<void*>(&RIL_GetUserIdentity);
  if (name == u"RIL_Deinitialize") return reinterpret_cast<void*>(&RIL_Deinitialize);
  if (name == u"RIL_DevSpecific") return reinterpret_cast<void*>(&RIL_DevSpecific);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  ce::MutexLock lock(g_mutex);
  if (module != kRilModule || g_loads == 0) return FALSE;
  --g_loads;
  return TRUE;
}
