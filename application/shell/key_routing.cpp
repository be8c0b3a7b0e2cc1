/*
 * Sorts key messages between the engine and the Today window. Key downs and ups of Enter, Space
 * and the arrows go to the engine as down or up events, after the input method's real key is read.
 * Other characters go to the engine as a down and up pair, upper-cased. What the engine declines
 * among letters, digits, keypad digits, '*', '#' and space is posted to the Today window, and a
 * flag in the shell state records this so BringTodayForwardIfKeyed can raise that window later.
 */
#include "application/shell/key_routing.h"

#include "application/app/application.h"
#include "application/shell/shell_state.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/windows/input_method.h"
#include "platform/ce/windows/windows.h"

namespace Velora {
namespace {

constexpr char16_t kTodayClass[] = u"DesktopExplorerWindow";
constexpr int32_t kKeyDown = 1;
constexpr int32_t kKeyUp = 2;
// Bit 30 of a key message's lParam is set when the key was already down; RouteKey answers false
// for such repeats.
constexpr LPARAM kRepeatedKey = 1 << 30;
constexpr LPARAM kHotKeyReleased = 0x1000;
constexpr WPARAM kNumPad0 = 96;
constexpr WPARAM kNumPad9 = 105;

bool IsNavigationKey(WPARAM code) {
  return code == VK_RETURN || code == VK_SPACE || (code >= VK_LEFT && code <= VK_DOWN);
}

bool IsTodayKey(WPARAM code) {
  return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || (code >= kNumPad0 && code <= kNumPad9) ||
         code == '*' || code == '#' || code == VK_SPACE;
}

// The input method holds the real key while it composes.
WPARAM TranslateProcessKey(HWND window, WPARAM code) {
  if (code != VK_PROCESSKEY) return code;
  const UINT key = ImmGetVirtualKey(window);
  NKDbgPrintfW(u"I got VK_PROCESSKEY and the translate code is %X\n", key);
  return key;
}

// The engine's answer; a disabled input takes nothing.
bool EngineTakes(Application& application, int32_t event, int32_t code) {
  return application.IsInputEnabled() && application.ProcessKey(event, code);
}

}  // namespace

void ForwardKeyToToday(UINT, WPARAM code, LPARAM lParam) {
  if (!IsTodayKey(code)) return;
  const HWND today = FindWindowW(kTodayClass, nullptr);
  if (today == nullptr) return;
  PostMessageW(today, WM_CHAR, code, lParam);
  GetShellState().m_keyForwarded = 1;
}

bool RouteKey(HWND window, UINT message, WPARAM code, LPARAM lParam) {
  Application* application = Application::TryInstance();
  if (application == nullptr) return false;
  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    code = TranslateProcessKey(window, code);
    if (message == WM_KEYDOWN && (lParam & kRepeatedKey) != 0) return false;
    if (!IsNavigationKey(code)) return false;
    // A declined navigation key is forwarded only if it is also a Today key, and among these only
    // Space is.
    if (!EngineTakes(*application, message == WM_KEYDOWN ? kKeyDown : kKeyUp, static_cast<int32_t>(code))) {
      ForwardKeyToToday(message, code, lParam);
    }
    return true;
  }
  if ((lParam & kRepeatedKey) != 0 || IsNavigationKey(code)) return false;
  // For example, 'q' (0x71) becomes 'Q' (0x51), so the engine and IsTodayKey both see the
  // upper-case code.
  const WPARAM character = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
  bool taken = false;
  if (application->IsInputEnabled()) {
    // Only the key-up's answer decides whether the character was taken.
    application->ProcessKey(kKeyDown, static_cast<int32_t>(character));
    taken = application->ProcessKey(kKeyUp, static_cast<int32_t>(character));
  }
  if (!taken) ForwardKeyToToday(message, character, lParam);
  return true;
}

void RouteHotKey(LPARAM lParam) {
  Application* application = Application::TryInstance();
  if (application == nullptr || !application->IsInputEnabled()) return;
  application->ProcessKey((lParam & kHotKeyReleased) != 0 ? kKeyUp : kKeyDown, HIWORD(static_cast<uint32_t>(lParam)));
}

void BringTodayForwardIfKeyed() {
  ShellState& shell = GetShellState();
  if (shell.m_keyForwarded == 0) return;
  if (const HWND today = FindWindowW(kTodayClass, nullptr)) SetForegroundWindow(today);
  shell.m_keyForwarded = 0;
}

}  // namespace Velora
