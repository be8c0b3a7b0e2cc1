#include "application/shell/window_procedure.h"

#include "application/app/application.h"
#include "application/pages/softkey.h"
#include "application/shell/command_line.h"
#include "application/shell/shell_state.h"
#include "application/shell/startup.h"
#include "application/window/window_messages.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/windows.h"
#include "platform/lua/fast_alloc.h"
#include "platform/shell/menu_bar.h"

namespace Velora {
namespace {

using Log::Level::kError;
using Log::Level::kTrace;
constexpr UINT kMenuBarResource = 102;
constexpr int32_t kKeyDown = 1;
constexpr int32_t kKeyUp = 2;
constexpr LPARAM kRepeatedKey = 1 << 30;
// With its terminator, in units; a longer text is not taken.
constexpr size_t kLongestTestCommandLine = 100000;

int32_t g_closeAttemptsLeft = 32;
Velora::string g_lastTestCommandLine;

Log::ScopedLogPtr MainLog() { return Application::TryScopedLog(u"veloramain"); }

void Write(int32_t level, const char16_t* text) {
  const Log::ScopedLogPtr log = MainLog();
  if (log && log->IsEnabled(level)) *log->CreateStream(level) << text;
}

void CreateMenuBar(HWND window) {
  ShellState& shell = GetShellState();
  SHMENUBARINFO info{};
  info.cbSize = kShMenuBarInfoSize;
  info.hwndParent = window;
  info.dwFlags = SHCMBF_HIDESIPBUTTON;
  info.nToolBarId = kMenuBarResource;
  info.hInstRes = shell.m_hInstance;
  shell.m_menuBar = SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
  ShowSoftkeyLabel(shell.m_menuBar, WindowMessages::kLeftSoftkeyCommand, u"");
  ShowSoftkeyLabel(shell.m_menuBar, WindowMessages::kRightSoftkeyCommand, u"");
}

void OnActivate(WPARAM wParam) {
  ShellState& shell = GetShellState();
  constexpr WORD kMinimized = 1;
  const bool active = LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) != kMinimized;
  shell.m_activeFlags.active = active ? 1 : 0;
  if (shell.m_closing) return;
  DWORD locked = 0;
  if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &locked)) && locked != 0) {
    shell.m_activeFlags.lockSeen = 1;
  }
  if (Application* application = Application::TryInstance()) application->SetWindowVisibility(active);
}

// A command line is logged as it arrives, whichever way it came, then run.
void ReceiveCommandLine(const char16_t* units, size_t count) {
  const Log::ScopedLogPtr log = MainLog();
  if (log && log->IsEnabled(kTrace)) {
    *log->CreateStream(kTrace) << u"Command line: " << Velora::string(units, static_cast<int32_t>(count));
  }
  ExecuteCommandLine(std::u16string(units, count));
}

void OnTestCommandLineChanged() {
  // Read at its own size: the longest text taken is no reason to allocate it.
  std::u16string text;
  if (FAILED(ce::RegistryReadString(HKEY_CURRENT_USER, u"Software\\Zeq", u"VeloraTestCommandLine", &text)) ||
      text.size() >= kLongestTestCommandLine) {
    return;
  }
  const Velora::string value(text.c_str());
  if (value.length() == 0 || value == g_lastTestCommandLine) return;
  g_lastTestCommandLine = value;
  ReceiveCommandLine(value.c_str(), static_cast<size_t>(value.length()));
}

void BringToFront(HWND window) { SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1)); }

// Answers true when the message was refused and must go no further.
bool RefuseClose(WPARAM wParam, LPARAM lParam) {
  if (wParam != WindowMessages::kClosePairWParam || lParam != WindowMessages::kClosePairLParam) return true;
  GetShellState().m_closing = 1;
  if (g_closeAttemptsLeft-- <= 0) {
    Write(kError, u"close all child windows to bring Velora to the front failed.( get WM_CLOSE > 32 times )\n");
  }
  return false;
}

LRESULT OnPen(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Application* application = Application::TryInstance();
  if (application == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (application->GetSwishpad().ProcessPen(message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) return 0;
  const std::shared_ptr<nuvex::Movie>& movie = application->GetMovie();
  if (application->IsInputEnabled() && movie &&
      movie->ProcessMouseEvent(message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool IsNavigationKey(WPARAM code) {
  return code == VK_RETURN || code == VK_SPACE || (code >= VK_LEFT && code <= VK_DOWN);
}

// Answers whether the message was handled.
bool OnKey(UINT message, WPARAM code, LPARAM lParam) {
  Application* application = Application::TryInstance();
  if (application == nullptr) return false;
  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    if (message == WM_KEYDOWN && (lParam & kRepeatedKey) != 0) return false;
    if (!IsNavigationKey(code)) return false;
    if (application->IsInputEnabled()) {
      application->ProcessKey(message == WM_KEYDOWN ? kKeyDown : kKeyUp, static_cast<int32_t>(code));
    }
    return true;
  }
  if ((lParam & kRepeatedKey) != 0 || IsNavigationKey(code)) return false;
  const int32_t character =
      code >= 'a' && code <= 'z' ? static_cast<int32_t>(code - 'a' + 'A') : static_cast<int32_t>(code);
  if (application->IsInputEnabled()) {
    application->ProcessKey(kKeyDown, character);
    application->ProcessKey(kKeyUp, character);
  }
  return true;
}

void OnHome(HWND window) {
  BringToFront(window);
  PostMessageW(window, WindowMessages::kBringToFront, 0, 0);
}

// Answers whether the message was handled; `result` is its answer then.
bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ShellState& shell = GetShellState();
  const bool closing = shell.m_closing != 0;
  *result = 0;
  switch (message) {
    case WM_DESTROY:
      Application::DestroyInstance();
      shell.m_closing = 1;
      PostQuitMessage(0);
      return false;
    case WM_PAINT: {
      if (closing) return false;
      PAINTSTRUCT paint{};
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      Write(kTrace, u"Got WM_PAINT message!");
      PostMessageW(window, WindowMessages::kRenderRequest, WindowMessages::kRenderForceOneFrame, 0);
      return true;
    }
    case WM_CLOSE:
      if (RefuseClose(wParam, lParam)) return true;
      return false;
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data == nullptr) return false;
      ReceiveCommandLine(static_cast<const char16_t*>(data->lpData), data->cbData / sizeof(char16_t));
      return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: return !closing && OnKey(message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (closing) return false;
      *result = OnPen(window, message, wParam, lParam);
      return true;
    case WindowMessages::kCompactMemory: fast_compact(); return false;
    case WindowMessages::kDispatcherWakeUp:
      if (closing) return false;
      if (Application* application = Application::TryInstance()) application->GetDispatcher().ProcessOne();
      return true;
    case WindowMessages::kStartupSimCheck: StartupSimCheck(); return false;
    case WindowMessages::kTestCommandLineChanged: OnTestCommandLineChanged(); return true;
    case WindowMessages::kHomeKey:
      if (closing) return false;
      OnHome(window);
      return true;
    case WindowMessages::kBringToFront:
      if (closing) return false;
      BringToFront(window);
      return true;
    default: return false;
  }
}

}  // namespace

bool PreFilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CREATE: CreateMenuBar(window); return true;
    case WM_DESTROY:
      DestroyWindow(GetShellState().m_menuBar);
      GetShellState().m_menuBar = nullptr;
      return false;
    case WM_ACTIVATE: OnActivate(wParam); return true;
    case WM_COMMAND: {
      const WORD command = LOWORD(wParam);
      if (command != WindowMessages::kLeftSoftkeyCommand && command != WindowMessages::kRightSoftkeyCommand) {
        return false;
      }
      if (Application* application = Application::TryInstance()) {
        application->OnSoftkey(command == WindowMessages::kRightSoftkeyCommand);
      }
      return true;
    }
    default: return false;
  }
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  VELORA_ASSERT(OnUiThread());
  if (PreFilterMessage(window, message, wParam, lParam)) return 0;
  const ShellState& shell = GetShellState();
  if (shell.m_pingMessage != 0 && message == shell.m_pingMessage) return lParam ^ WindowMessages::kPingConstant;
  LRESULT result = 0;
  const bool handled = HandleMessage(window, message, wParam, lParam, &result);
  const Application* application = Application::TryInstance();
  if (!shell.m_closing && application != nullptr && application->GetCloseRequested()) {
    PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return handled ? result : DefWindowProcW(window, message, wParam, lParam);
}

void OnVisibilityChangedHandler() {
  Application* application = Application::TryInstance();
  if (application == nullptr || !application->GetVisibility()) return;
  PostMessageW(GetShellState().m_mainWindow, WindowMessages::kRenderRequest, 0, 0);
}

}  // namespace Velora
