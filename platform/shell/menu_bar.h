// The shell library's menu bar: the strip under the screen whose two buttons
// are the phone's soft keys. A program asks for one for its window, then sets
// each button's label, enabled state and command through tool-bar messages
// sent to the menu-bar window, as on the phone. What the keys show is also
// published under run/ for other processes (see softkey_labels.h).
#pragma once

#include "platform/ce/types.h"
#include "platform/ce/windows/windows.h"

// Tool-bar messages the menu-bar window answers.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;     // wParam command, LOWORD(lParam) enable
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;  // wParam command
constexpr UINT TB_GETBUTTONINFOW = WM_USER + 63;  // wParam command, lParam TBBUTTONINFOW*
constexpr UINT TB_SETBUTTONINFOW = WM_USER + 64;  // wParam command, lParam const TBBUTTONINFOW*

// Which fields of a TBBUTTONINFOW count.
constexpr DWORD TBIF_TEXT = 0x02;
constexpr DWORD TBIF_STATE = 0x04;
constexpr DWORD TBIF_COMMAND = 0x20;

constexpr BYTE TBSTATE_ENABLED = 0x04;

// Callers state the sizes of the phone's 32-bit records, whatever the host's
// layout is; a record with another size is refused, as the phone refuses it.
constexpr UINT kTbButtonInfoSize = 32;
constexpr DWORD kShMenuBarInfoSize = 36;

struct TBBUTTONINFOW {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  BYTE fsState;
  // Set: the new label (null is an empty one). Get: a buffer of cchText units
  // that receives the label, cut to fit, always terminated.
  LPWSTR pszText;
  int cchText;
};

constexpr DWORD SHCMBF_HIDESIPBUTTON = 0x04;

struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  HWND hwndMB;  // out: the menu-bar window
};

// Makes the menu bar of info->hwndParent from the tool-bar resource
// (hInstRes, nToolBarId); its buttons start enabled with empty labels. FALSE
// for a record of another size (left as it is), and, with hwndMB null, for a
// parent that is not a window or an unknown resource. Destroying the
// menu-bar window takes its labels down.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

namespace shell {

// What a program's tool-bar resource says: the commands of its left and right
// soft keys. Programs here carry no compiled resources, so they declare the
// resource at start-up, before they create the menu bar.
struct MenuBarResource {
  UINT leftCommand;
  UINT rightCommand;
};
void DefineMenuBarResource(HINSTANCE instance, UINT toolBarId, const MenuBarResource& resource);

}  // namespace shell
