#include "application/shell/window_walks.h"

#include <optional>
#include <string>
#include <vector>

#include "application/app/application.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"

namespace Velora {
namespace {

namespace Messages = WindowMessages;

// How long after the first Home or bring-to-front message the dialer check
// looks: the phone's dialer may still be coming up that long after a start.
constexpr DWORD kDialerCheckMs = 180000;
constexpr char16_t kDialerModule[] = u"\\windows\\services.exe";
constexpr int kLongestClassName = 64;
constexpr UINT kLongestPath = 260;
// A window that ignores the Home step is tried this many more times.
constexpr uint32_t kHomeRetries = 6;
constexpr WPARAM kCancel = 2;
constexpr WPARAM kNo = 7;
constexpr WPARAM kDialogKey = 0x75;

// A chain of owners longer than this is a loop, not windows stacked above.
constexpr size_t kLongestChain = 64;

// The tick count of the dialer check's first call; UI thread only.
std::optional<DWORD> g_dialerCheckStart;

void WriteMain(int32_t level, const char16_t* text) {
  const Log::ScopedLogPtr log = Application::TryScopedLog(u"veloramain");
  if (log && log->IsEnabled(level)) *log->CreateStream(level) << text;
}

std::optional<std::u16string> ClassOf(HWND window) {
  char16_t name[kLongestClassName + 1] = {};
  const int length = GetClassNameW(window, name, kLongestClassName + 1);
  if (length <= 0) return std::nullopt;
  return std::u16string(name, static_cast<size_t>(length));
}

// The windows from the active one up through its parents to the main
// window, the active one first; empty when the main window is not on the way
// (nothing stands above it).
std::vector<HWND> WindowsAbove(HWND main) {
  std::vector<HWND> chain;
  for (HWND window = GetActiveWindow(); window != nullptr; window = GetParent(window)) {
    if (window == main) return chain;
    chain.push_back(window);
    if (chain.size() > kLongestChain) break;
  }
  return {};
}

// Whether the pen is held by this program; a dialog is cancelled only after
// the pen is released, so that no stroke stays half-delivered.
bool PenHeld() { return GetCapture() != nullptr; }

void AskToClose(HWND main, HWND window, const std::u16string& className) {
  if (className == u"Dialog") {
    if (PenHeld()) {
      SetCapture(main);
      ReleaseCapture();
    }
    PostMessageW(window, WM_COMMAND, kCancel, 0);
    PostMessageW(window, WM_COMMAND, kNo, 0);
    PostMessageW(window, WM_KEYUP, kDialogKey, 0);
  } else {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

void StopShowingMenu() { RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeq\\tavro", u"BioToShowMenu", 0); }

struct ChildSearch {
  const char16_t* className;
  bool found = false;
};

BOOL MatchChildClass(HWND child, LPARAM search) {
  auto* wanted = reinterpret_cast<ChildSearch*>(search);
  const auto className = ClassOf(child);
  wanted->found = className && ce::EqualsIgnoringAsciiCase(*className, wanted->className);
  return wanted->found ? FALSE : TRUE;
}

bool HasChildOfClass(HWND window, const char16_t* className) {
  ChildSearch search{className};
  EnumChildWindows(window, &MatchChildClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL MatchDialer(HWND window, LPARAM found) {
  char16_t module[kLongestPath + 1] = {};
  const UINT length = GetWindowModuleFileNameW(window, module, kLongestPath + 1);
  if (length == 0 || !ce::EqualsIgnoringAsciiCase(std::u16string_view(module, length), kDialerModule)) return TRUE;
  if (!HasChildOfClass(window, u"Dialer") || !HasChildOfClass(window, u"sbedit")) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

bool IsDialerInFront() {
  const DWORD now = GetTickCount();
  if (!g_dialerCheckStart) g_dialerCheckStart = now;
  if (now - *g_dialerCheckStart >= kDialerCheckMs) return false;
  HWND dialer = nullptr;
  EnumWindows(&MatchDialer, reinterpret_cast<LPARAM>(&dialer));
  if (dialer == nullptr) return false;
  SetForegroundWindow(dialer);
  return true;
}

void ResetDialerCheck() { g_dialerCheckStart.reset(); }

void BringShellToFront(HWND window) {
  SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1));
}

bool CloseWindowsAbove(HWND main) {
  StopShowingMenu();
  BringShellToFront(main);
  const std::vector<HWND> above = WindowsAbove(main);
  if (above.empty()) return false;
  for (const HWND window : above) {
    if (const auto className = ClassOf(window)) AskToClose(main, window, *className);
  }
  PostMessageW(main, WM_CLOSE, Messages::kClosePairWParam, Messages::kClosePairLParam);
  return true;
}

void HomeStep(HWND main) {
  if (IsDialerInFront()) return;
  StopShowingMenu();
  BringShellToFront(main);
  ShellState& shell = GetShellState();
  for (const HWND window : WindowsAbove(main)) {
    const auto className = ClassOf(window);
    if (!className) continue;
    if (window == shell.m_homeLastWindow) {
      ++shell.m_homeRetries;
    } else {
      shell.m_homeLastWindow = window;
      shell.m_homeRetries = 0;
    }
    AskToClose(main, window, *className);
    if (shell.m_homeRetries < kHomeRetries) {
      PostMessageW(main, Messages::kHomeKey, 0, 0);
    } else {
      WriteMain(Log::Level::kWarning, u"Home stops: a window above the shell did not close");
    }
    return;
  }
  PostMessageW(main, Messages::kBringToFront, 0, 0);
  if (Application* application = Application::TryInstance(); application && application->GetNavigation()) {
    application->GetNavigation()->NavigateHome();
  }
  shell.m_homeLastWindow = nullptr;
  shell.m_homeRetries = 0;
}

}  // namespace Velora
