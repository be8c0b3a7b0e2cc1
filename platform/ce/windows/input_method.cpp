/*
 * Reads the held key from the registry; a failed read answers 0, as none.
 */
#include "platform/ce/windows/input_method.h"

#include "platform/ce/registry/registry.h"

UINT ImmGetVirtualKey(HWND) {
  DWORD key = 0;
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, ce::kInputMethodKey, ce::kInputMethodVirtualKey, &key))) return 0;
  return key;
}
