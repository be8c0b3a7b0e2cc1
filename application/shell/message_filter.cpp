// PreFilterMessage: the shell-related messages of the main window, handled
// before the rest (menu bar, activation, settings changes, soft-key commands).
#include "application/app/application.h"
#include "application/pages/softkey.h"
#include "application/shell/shell_state.h"
#include "application/shell/window_procedure.h"
#include "application/shell/window_walks.h"
#include "application/window/window_messages.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/display.h"
#include "platform/ce/windows/windows.h"
#include "platform/shell/activation.h"
#include "platform/shell/input_panel.h"
#include "platform/shell/menu_bar.h"

namespace Velora {
namespace {

namespace Messages = WindowMessages;

constexpr UINT kMenuBarResource = 102;
constexpr uintptr_t kActivationTimer = 0x11223344;
constexpr UINT kActivationDelayMs = 1000;
// WM_SETTINGCHANGE's wParam when the display turned.
constexpr WPARAM kDisplayTurned = 0x3002;

// Runs on WM_CREATE. It resets the activation record that the WM_ACTIVATE and WM_SETTINGCHANGE
// handlers later pass to the shell functions, and leaves m_menuBar null when the bar cannot be
// made. Both soft keys start with empty labels.
void CreateMenuBar(HWND window) {
  ShellState& shell = GetShellState();
  SHMENUBARINFO info{};
  info.cbSize = kShMenuBarInfoSize;
  info.hwndParent = window;
  info.dwFlags = SHCMBF_HIDESIPBUTTON;
  info.nToolBarId = kMenuBarResource;
  info.hInstRes = shell.m_hInstance;
  shell.m_activateInfo = SHACTIVATEINFO{};
  shell.m_activateInfo.cbSize = kShActivateInfoSize;
  shell.m_menuBar = SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
  ShowSoftkeyLabel(shell.m_menuBar, Messages::kLeftSoftkeyCommand, u"");
  ShowSoftkeyLabel(shell.m_menuBar, Messages::kRightSoftkeyCommand, u"");
}

bool LandscapeEnabled(Application& application) {
  // Only the exact permanent value "true" allows landscape; a missing or different value keeps the
  // display upright.
  return application.GetStore()->GetStringValue(Services::Lifetime_Permanent, u"EnableLandscape") ==
         Velora::string(u"true");
}

// flags 0 turns the display; CDS_TEST only reads its rotation into `mode`.
LONG Orientation(DEVMODEW& mode, DWORD flags) {
  mode.dmSize = kDevModeSize;
  mode.dmFields = DM_DISPLAYORIENTATION;
  return ChangeDisplaySettingsEx(nullptr, &mode, nullptr, flags, nullptr);
}

void TurnUpright(DWORD flags) {
  DEVMODEW mode{};
  mode.dmDisplayOrientation = DMDO_0;
  Orientation(mode, flags);
}

void PostToTaskBar() {
  if (const HWND taskBar = FindWindowW(Messages::kTaskBarClass, nullptr)) {
    PostMessageW(taskBar, Messages::kTaskBarRefresh, 0, 0);
  }
}

void OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
  ShellState& shell = GetShellState();
  constexpr WORD kMinimized = 1;
  // The window counts as active only when it is activated and not minimized; for example,
  // WA_ACTIVE with a high word of 1 counts as inactive.
  const bool active = LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) != kMinimized;
  shell.m_activeFlags.active = active ? 1 : 0;
  // The active flag is kept even while closing, so the activation timer reads the latest state;
  // everything after this is skipped then.
  if (shell.m_closing) return;
  DWORD locked = 0;
  // A set Lock value means the device lock is up. OnNcActivate uses lockSeen to treat the next
  // activation as a return from the lock.
  if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &locked)) && locked != 0) {
    shell.m_activeFlags.lockSeen = 1;
  }
  Application* application = Application::TryInstance();
  if (application != nullptr) application->SetWindowVisibility(active);
  SHHandleWMActivate(window, wParam, lParam, &shell.m_activateInfo, 0);
  if (!active) return;
  SHFullScreen(window, SHFS_HIDETASKBAR);
  // A pending timer is killed first, so repeated activations leave a single timer and restart its
  // one-second delay.
  if (shell.m_activationTimer != 0) KillTimer(window, shell.m_activationTimer);
  shell.m_activationTimer = SetTimer(window, kActivationTimer, kActivationDelayMs, &ActivationTimerProc);
  // Without an application the landscape setting cannot be read, so the display is turned upright.
  if (application == nullptr || !LandscapeEnabled(*application)) TurnUpright(0);
  PostToTaskBar();
}

// Answers whether the message was handled.
bool OnNcActivate(HWND window, WPARAM wParam, LPARAM lParam) {
  // Only wParam 1, an activating non-client message, is considered.
  if (wParam != 1) return false;
  ShellState& shell = GetShellState();
  if (shell.m_activeFlags.lockSeen == 0) {
    OutputDebugStringW(u">>>>> Velora(WndProc) - WM_NCACTIVATE - Do nothing\r\n");
    return false;
  }
  // Coming back from the device lock activates the window without a
  // WM_ACTIVATE of its own.
  OutputDebugStringW(u">>>>> Velora(WndProc) - WM_NCACTIVATE - Do acitve\r\n");
  shell.m_activeFlags.lockSeen = 0;
  OnActivate(window, MAKEWPARAM(WA_ACTIVE, 0), lParam);
  return true;
}

void OnSettingChange(HWND window, WPARAM wParam, LPARAM lParam) {
  ShellState& shell = GetShellState();
  // Read once, so the rotation check and the input-panel check agree.
  const bool inFront = GetForegroundWindow() == window;
  DEVMODEW mode{};
  // For example, a display read as rotated 90 or 270 degrees while the shell is in front is reset
  // to upright, whatever the landscape setting says; 180 is left alone.
  if (inFront && Orientation(mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL &&
      (mode.dmDisplayOrientation == DMDO_90 || mode.dmDisplayOrientation == DMDO_270)) {
    TurnUpright(CDS_RESET);
  }
  SHHandleWMSettingChange(window, wParam, lParam, &shell.m_activateInfo);
  Application* application = Application::TryInstance();
  if (application == nullptr) return;
  // The viewport is updated before the orientation listeners fire, so they run against the updated
  // viewport.
  if (wParam == kDisplayTurned && !shell.m_closing && LandscapeEnabled(*application)) {
    application->UpdateViewport();
    application->OnOrientationChanged.Fire();
  }
  if (wParam == SPI_SETSIPINFO && inFront) {
    SIPINFO sip{};
    sip.cbSize = kSipInfoSize;
    // Listeners are told only when the input panel's state could be read; the flag says whether
    // the panel is on.
    if (SystemParametersInfoW(SPI_GETSIPINFO, 0, &sip, 0))
      application->OnSipPanelChanged.Fire((sip.fdwFlags & SIPF_ON) != 0);
  }
}

}  // namespace

bool PreFilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // True marks the message handled here. WM_DESTROY answers false after dropping the menu bar,
    // so it is not taken as handled.
    case WM_CREATE: CreateMenuBar(window); return true;
    case WM_DESTROY:
      DestroyWindow(GetShellState().m_menuBar);
      GetShellState().m_menuBar = nullptr;
      return false;
    case WM_ACTIVATE: OnActivate(window, wParam, lParam); return true;
    case WM_NCACTIVATE: return OnNcActivate(window, wParam, lParam);
    case WM_SETTINGCHANGE: OnSettingChange(window, wParam, lParam); return true;
    case WM_COMMAND: {
      const WORD command = LOWORD(wParam);
      // Other commands are left unhandled. The right soft key passes true to OnSoftkey, the left
      // one false.
      if (command != Messages::kLeftSoftkeyCommand && command != Messages::kRightSoftkeyCommand) return false;
      if (Application* application = Application::TryInstance()) {
        application->OnSoftkey(command == Messages::kRightSoftkeyCommand);
      }
      return true;
    }
    default: return false;
  }
}

void ActivationTimerProc(HWND window, UINT, uintptr_t id, DWORD) {
  ShellState& shell = GetShellState();
  // The shell is brought to the front one second after activation only if it is still active then.
  // The timer fires once, since it is killed here.
  if (shell.m_activeFlags.active != 0) {
    BringShellToFront(window);
  }
  KillTimer(window, id);
  shell.m_activationTimer = 0;
}

}  // namespace Velora
