/*
 * Reads and writes the input panel's shown state as the DWORD shell::kInputPanelShown under
 * shell::kInputPanelKey.
 */
#include "platform/shell/input_panel.h"

#include "platform/ce/registry/registry.h"

BOOL SystemParametersInfoW(UINT action, UINT, void* info, UINT) {
  auto* sip = static_cast<SIPINFO*>(info);
  if (action != SPI_GETSIPINFO || sip == nullptr || sip->cbSize != kSipInfoSize) return FALSE;
  DWORD shown = 0;
  const HRESULT rc = RegistryGetDWORD(HKEY_LOCAL_MACHINE, shell::kInputPanelKey, shell::kInputPanelShown, &shown);
  // A missing value is no error: shown stays 0, so the panel reads as off.
  if (FAILED(rc) && rc != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return FALSE;
  sip->fdwFlags = shown != 0 ? SIPF_ON : SIPF_OFF;
  return TRUE;
}

BOOL SipShowIM(DWORD flags) {
  // Only the SIPF_ON bit counts. For example, flags 0x3 store 1 and flags 0x2 store 0.
  const DWORD shown = (flags & SIPF_ON) != 0 ? 1 : 0;
  return SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, shell::kInputPanelKey, shell::kInputPanelShown, shown)) ? TRUE
                                                                                                                : FALSE;
}
