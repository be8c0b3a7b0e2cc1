/*
 * Keeps the task bar's hidden state as a registry DWORD. It also saves and restores the input
 * panel's state in the caller's SHACTIVATEINFO across deactivation and activation.
 */
#include "platform/shell/activation.h"

#include "platform/ce/registry/registry.h"
#include "platform/shell/input_panel.h"
#include "platform/shell/stays_visible.h"

namespace shell {
namespace {

bool InputPanelUp() {
  SIPINFO sip{};
  sip.cbSize = kSipInfoSize;
  // A failing query counts as the panel being down.
  return SystemParametersInfoW(SPI_GETSIPINFO, 0, &sip, 0) && (sip.fdwFlags & SIPF_ON) != 0;
}

}  // namespace

bool TaskBarHidden() {
  DWORD hidden = 0;
  return SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kShellStateKey, kTaskBarHidden, &hidden)) && hidden != 0;
}

}  // namespace shell

BOOL SHFullScreen(HWND, DWORD state) {
  // Neither flag writes nothing, and when both are given, hiding wins.
  if ((state & (SHFS_SHOWTASKBAR | SHFS_HIDETASKBAR)) == 0) return TRUE;
  const DWORD hidden = (state & SHFS_HIDETASKBAR) != 0 ? 1 : 0;
  return SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, shell::kShellStateKey, shell::kTaskBarHidden, hidden)) ? TRUE
                                                                                                               : FALSE;
}

BOOL SHHandleWMActivate(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
  if (info == nullptr || info->cbSize != kShActivateInfoSize) return FALSE;
  // Deactivation records the panel's state, and any other activation restores it through
  // SipShowIM.
  if (LOWORD(wParam) == WA_INACTIVE) {
    info->fSipUp = shell::InputPanelUp() ? 1 : 0;
    return TRUE;
  }
  return SipShowIM(info->fSipUp != 0 ? SIPF_ON : SIPF_OFF);
}

BOOL SHHandleWMSettingChange(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* info) {
  if (info == nullptr || info->cbSize != kShActivateInfoSize) return FALSE;
  // Other settings leave fSipUp as it was.
  if (wParam == SPI_SETSIPINFO) info->fSipUp = shell::InputPanelUp() ? 1 : 0;
  return TRUE;
}
