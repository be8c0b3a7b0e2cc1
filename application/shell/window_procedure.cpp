/*
 * Runs the main window's procedure on the UI thread. MainWindowProc lets PreFilterMessage take a
 * message first, answers the registered ping and passes application notifications on. It then
 * hands the message to HandleMessage, which sends navigator messages, keys, pen input, command
 * lines, closing and dispatcher wake-ups to small handlers, and a false answer sends the message
 * to DefWindowProcW. The shared closing flag, once set, sends the rows in SkippedWhileClosing
 * straight to the default procedure. Command lines from WM_COPYDATA and from the watched registry
 * value both go through ReceiveCommandLine.
 */
#include "application/shell/window_procedure.h"

#include <malloc.h>

#include "application/app/application.h"
#include "application/shell/command_line.h"
#include "application/shell/key_routing.h"
#include "application/shell/navigator_messages.h"
#include "application/shell/shell_state.h"
#include "application/shell/startup.h"
#include "application/shell/window_walks.h"
#include "application/window/window_messages.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/window_process.h"
#include "platform/ce/windows/windows.h"
#include "platform/lua/fast_alloc.h"
#include "platform/shell/app_notification.h"

namespace Velora {
namespace {

namespace Messages = WindowMessages;
using Log::Level::kError;
using Log::Level::kTrace;
constexpr DWORD kShellExecuteInfoSize = 60;
constexpr UINT kNavigatorFirst = 1224;
constexpr UINT kNavigatorLast = 1233;

// 1226 to 1228 are taken and ignored even while the window closes.
bool IsNavigatorIdle(UINT message) { return message >= 1226 && message <= 1228; }
// With its terminator, in units; a longer text is not taken.
constexpr size_t kLongestTestCommandLine = 100000;

// Holds the last test command line run, so a repeated registry notification with unchanged text
// does not run it again.
Velora::string g_lastTestCommandLine;

Log::ScopedLogPtr MainLog() { return Application::TryScopedLog(u"veloramain"); }

void Write(int32_t level, const char16_t* text) {
  const Log::ScopedLogPtr log = MainLog();
  if (log && log->IsEnabled(level)) *log->CreateStream(level) << text;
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
  // The value is read whole and rejected at 100000 units or more, so 99999 is the longest
  // accepted, and a failed read is ignored.
  if (FAILED(ce::RegistryReadString(HKEY_CURRENT_USER, u"Software\\Zeq", u"VeloraTestCommandLine", &text)) ||
      text.size() >= kLongestTestCommandLine) {
    return;
  }
  const Velora::string value(text.c_str());
  // An empty value, or the text already run, does nothing; only new text is stored and run.
  if (value.length() == 0 || value == g_lastTestCommandLine) return;
  g_lastTestCommandLine = value;
  ReceiveCommandLine(value.c_str(), static_cast<size_t>(value.length()));
}

// Answers whether the message ends here (refused, or the windows above are
// asked to close first); false lets the default procedure destroy the window.
bool GuardClose(HWND window, WPARAM wParam, LPARAM lParam) {
  // Only the agreed close pair is honoured; any other WM_CLOSE is answered as handled, so the
  // default procedure never destroys the window for it.
  if (wParam != Messages::kClosePairWParam || lParam != Messages::kClosePairLParam) return true;
  ShellState& shell = GetShellState();
  shell.m_closing = 1;
  // The flag is already set, and the count is post-decremented: from 32, pairs 1 to 32 ask the
  // windows above to close, and the 33rd finds 0, logs, and returns false so the window is
  // destroyed.
  if (shell.m_closeAttemptsLeft-- <= 0) {
    Write(kError, u"close all child windows to bring Velora to the front failed.( get WM_CLOSE > 32 times )\n");
    return false;
  }
  return CloseWindowsAbove(window);
}

LRESULT OnPen(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) SetCapture(window);
  if (message == WM_LBUTTONUP) ReleaseCapture();
  Application* application = Application::TryInstance();
  if (application == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // The swishpad sees the pen first, and the movie gets only what the swishpad leaves, and only
  // while input is enabled.
  if (application->GetSwishpad().ProcessPen(message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) return 0;
  const std::shared_ptr<nuvex::Movie>& movie = application->GetMovie();
  if (application->IsInputEnabled() && movie &&
      movie->ProcessMouseEvent(message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void OnMove(LPARAM lParam) {
  const Log::ScopedLogPtr log = MainLog();
  if (log && log->IsEnabled(kTrace)) {
    *log->CreateStream(kTrace) << u"Got a WM_MOVE message to " << GET_X_LPARAM(lParam) << u"x" << GET_Y_LPARAM(lParam)
                               << u"\n";
  }
  if (Application* application = Application::TryInstance()) application->UpdateViewport();
}

// Answers whether the message was handled.
bool OnSize(HWND window, WPARAM type, LPARAM lParam) {
  const Log::ScopedLogPtr log = MainLog();
  if (log && log->IsEnabled(kTrace)) {
    RECT rect{};
    GetWindowRect(window, &rect);
    *log->CreateStream(kTrace) << u"Got a WM_SIZE( " << static_cast<int32_t>(type) << u", "
                               << static_cast<int32_t>(LOWORD(static_cast<uint32_t>(lParam))) << u"x"
                               << static_cast<int32_t>(HIWORD(static_cast<uint32_t>(lParam))) << u")\n";
    *log->CreateStream(kTrace) << u"Current size is " << rect.right - rect.left << u"x" << rect.bottom - rect.top
                               << u"\n";
  }
  constexpr WPARAM kMaximized = 2;
  constexpr WPARAM kRestored = 0;
  // A maximize is resent as a restore with the same size and answered as handled, so the viewport
  // update and the default procedure only see the restored form.
  if (type == kMaximized) {
    SendMessageW(window, WM_SIZE, kRestored, lParam);
    return true;
  }
  if (Application* application = Application::TryInstance()) application->UpdateViewport();
  return false;
}

void OpenHelp(HWND window) {
  SHELLEXECUTEINFO help{kShellExecuteInfoSize, window, u"peghelp.exe", u"mainhelp.htm#Help_Contents", SW_SHOWNORMAL};
  ShellExecuteEx(&help);
}

// A control's message goes back to the control, under the number it answers
// to. The shell's controls are its own windows: a handle that names another
// process's window (which may never answer, and a send waits on it without
// limit) or no window at all gets no message and answers 0.
LRESULT Reflect(UINT message, WPARAM wParam, LPARAM lParam) {
  constexpr UINT kReflected = 0xBC00;
  const HWND control = reinterpret_cast<HWND>(lParam);
  if (!ce::IsWindowOfThisProcess(control)) return 0;
  return SendMessageW(control, message + kReflected, wParam, lParam);
}

void OnDestroy() {
  if (const HWND taskBar = FindWindowW(Messages::kTaskBarClass, nullptr)) ShowWindow(taskBar, SW_SHOW);
  // After this, TryInstance finds no application, so the handlers that check it fall back to the
  // default procedure.
  Application::DestroyInstance();
  GetShellState().m_closing = 1;
  PostQuitMessage(0);
}

void BringForward(HWND window) {
  // Does nothing while the dialer is in front; otherwise the task bar is also asked to refresh.
  if (IsDialerInFront()) return;
  BringShellToFront(window);
  if (const HWND taskBar = FindWindowW(Messages::kTaskBarClass, nullptr)) {
    PostMessageW(taskBar, Messages::kTaskBarRefresh, 0, 0);
  }
}

void RunDispatcher() {
  // Each wake-up message runs one dispatcher item, and none once the application is gone.
  if (Application* application = Application::TryInstance()) application->GetDispatcher().ProcessOne();
}

// The rows that are passed to the default procedure while the window closes.
bool SkippedWhileClosing(UINT message) {
  switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_PAINT:
    case WM_HELP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_HOTKEY:
    case Messages::kDispatcherWakeUp:
    case Messages::kHomeKey:
    case Messages::kBringToFront: return true;
    // While closing, the navigator range goes to the default procedure, except 1226 to 1228, which
    // still reach the router and are taken there.
    default: return message >= kNavigatorFirst && message <= kNavigatorLast && !IsNavigatorIdle(message);
  }
}

// Answers whether the message was handled; `result` is its answer then.
bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  if (GetShellState().m_closing != 0 && SkippedWhileClosing(message)) return false;
  // Any message in the navigator range ends here; nullopt means none of them, and the contained
  // bool becomes the handled answer.
  if (const auto routed = RouteNavigatorMessage(message, wParam, lParam)) return *routed;
  switch (message) {
    case WM_DESTROY: OnDestroy(); return false;
    case WM_MOVE: OnMove(lParam); return false;
    case WM_SIZE: return OnSize(window, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // The empty BeginPaint and EndPaint pair validates the region so WM_PAINT stops repeating;
      // the drawing comes from the posted render request, which forces one frame.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      Write(kTrace, u"Got WM_PAINT message!");
      PostMessageW(window, Messages::kRenderRequest, Messages::kRenderForceOneFrame, 0);
      return true;
    }
    case WM_CLOSE: return GuardClose(window, wParam, lParam);
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data == nullptr) return false;
      // cbData is a byte count halved into UTF-16 units: 10 bytes give 5 units, and an odd
      // trailing byte is dropped.
      ReceiveCommandLine(static_cast<const char16_t*>(data->lpData), data->cbData / sizeof(char16_t));
      return true;
    }
    case WM_HELP: OpenHelp(window); return false;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: return RouteKey(window, message, wParam, lParam);
    case WM_COMMAND:
    case WM_CTLCOLOREDIT: *result = Reflect(message, wParam, lParam); return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: *result = OnPen(window, message, wParam, lParam); return true;
    case WM_HOTKEY: RouteHotKey(lParam); return true;
    case Messages::kCompactMemory:
      fast_compact();
      malloc_trim(0);
      return false;
    case Messages::kDispatcherWakeUp: RunDispatcher(); return true;
    // WinMain sends this once the window is shown, and the false answer lets the default procedure
    // see it too.
    case Messages::kStartupSimCheck: StartupSimCheck(); return false;
    case Messages::kTestCommandLineChanged: OnTestCommandLineChanged(); return true;
    case Messages::kHomeKey: HomeStep(window); return true;
    case Messages::kBringToFront: BringForward(window); return true;
    default: return false;
  }
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  VELORA_ASSERT(OnUiThread());
  if (PreFilterMessage(window, message, wParam, lParam)) return 0;
  const ShellState& shell = GetShellState();
  if (shell.m_appNotifyMessage != 0 && message == shell.m_appNotifyMessage) {
    // wParam 1 to 3 marks the notification as flagged, and only 3 passes the registration name;
    // the message still goes on to HandleMessage.
    const bool flagged = wParam >= 1 && wParam <= 3;
    shell::HandleAppNotification(
        lParam, flagged ? TRUE : FALSE, wParam == 3 ? Messages::kAppNotifyRegistration : nullptr);
  } else if (shell.m_pingMessage != 0 && message == shell.m_pingMessage) {
    // The ping is answered at once with lParam XORed with the shared constant, without reaching
    // HandleMessage.
    return lParam ^ Messages::kPingConstant;
  }
  LRESULT result = 0;
  const bool handled = HandleMessage(window, message, wParam, lParam, &result);
  const Application* application = Application::TryInstance();
  // If the application asked to close while the window is not yet closing, a quit is posted and
  // the default procedure answers, dropping any handler's result.
  if (!shell.m_closing && application != nullptr && application->GetCloseRequested()) {
    PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return handled ? result : DefWindowProcW(window, message, wParam, lParam);
}

// Empties the remembered test command line, so the same text runs again on its next notification.
void ReleaseLastTestCommandLine() { g_lastTestCommandLine = Velora::string(); }

void OnVisibilityChangedHandler() {
  Application* application = Application::TryInstance();
  // Only a change to visible does anything; the render request posted then carries no forced-frame
  // flag.
  if (application == nullptr || !application->GetVisibility()) return;
  BringTodayForwardIfKeyed();
  PostMessageW(GetShellState().m_mainWindow, WindowMessages::kRenderRequest, 0, 0);
}

}  // namespace Velora
