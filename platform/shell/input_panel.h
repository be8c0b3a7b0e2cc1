// The input panel (the on-screen keyboard): whether it is shown is device
// state, kept in the registry (HKLM\Software\Velora\Device\InputPanel, DWORD
// "Shown", absent meaning hidden), so that the device tool and tests can pop
// it up as the user would. A change reaches the programs as WM_SETTINGCHANGE
// with SPI_SETSIPINFO, sent by whoever changed it.
#pragma once

#include "platform/ce/types.h"
#include "platform/ce/windows/windows.h"

namespace shell {

inline constexpr char16_t kInputPanelKey[] = u"Software\\Velora\\Device\\InputPanel";
inline constexpr char16_t kInputPanelShown[] = u"Shown";

}  // namespace shell

constexpr UINT SPI_SETSIPINFO = 224;
constexpr UINT SPI_GETSIPINFO = 226;

constexpr DWORD SIPF_OFF = 0x0;
constexpr DWORD SIPF_ON = 0x1;

// The phone's record is 48 bytes; callers state that size.
constexpr DWORD kSipInfoSize = 48;

struct SIPINFO {
  DWORD cbSize;
  DWORD fdwFlags;
  RECT rcVisibleDesktop;
  RECT rcSipRect;
  DWORD dwImDataSize;
  void* pvImData;
};

// SPI_GETSIPINFO fills `info` (a SIPINFO of kSipInfoSize) with the panel's
// state in fdwFlags; any other action, or another size, answers FALSE.
BOOL SystemParametersInfoW(UINT action, UINT param, void* info, UINT winIni);
// Shows (SIPF_ON) or hides (SIPF_OFF) the panel; FALSE when the registry
// refuses, with its error as the thread's last error.
BOOL SipShowIM(DWORD flags);
