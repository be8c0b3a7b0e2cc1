// The shell library's part in a program's activation: the task bar hidden
// over a full-screen program, and the input panel kept as the program left it
// when it comes back. The task bar's state is device state, kept in the
// registry (HKLM\Software\Velora\Device\Shell, DWORD "TaskBarHidden").
#pragma once

#include "platform/ce/types.h"
#include "platform/ce/windows/windows.h"

namespace shell {

inline constexpr char16_t kTaskBarHidden[] = u"TaskBarHidden";

// Whether a program asked for the task bar to be hidden; false when unknown.
bool TaskBarHidden();

}  // namespace shell

constexpr DWORD SHFS_SHOWTASKBAR = 0x1;
constexpr DWORD SHFS_HIDETASKBAR = 0x2;

// The phone's record is 12 bytes; callers state that size.
constexpr DWORD kShActivateInfoSize = 12;

struct SHACTIVATEINFO {
  DWORD cbSize;
  HWND hwndLastFocus;
  // The input panel was up when the program was last active.
  UINT fSipUp : 1;
  UINT fSipOnDeactivation : 1;
};

BOOL SHFullScreen(HWND window, DWORD state);
// On deactivation notes whether the input panel is up; on activation puts it
// back as it was. FALSE for a record of another size.
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
// SPI_SETSIPINFO: notes the panel's new state for the next activation.
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);
