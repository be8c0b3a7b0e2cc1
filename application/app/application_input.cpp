// Keys, gestures, hardware buttons and soft-key presses on their way to the
// engine and the scripts.
#include <unistd.h>

#include "application/app/application.h"
#include "foundation/log/log_stream.h"
#include "foundation/lua/lua_call.h"
#include "platform/ce/windows/windows.h"
#include "platform/lua/call_context.h"

namespace Velora {
namespace {

using Log::Level::kTrace;
// The event values ProcessKey hands to the engine.
constexpr int32_t kKeyDown = 1;
constexpr int32_t kKeyUp = 2;

// The engine's codes for the hardware buttons beyond the platform's keys.
int32_t EngineKeyCode(int32_t code) {
  // VK_RWIN and VK_TVOLUMEUP share one engine code; any other code passes through unchanged.
  switch (code) {
    case VK_THOME: return 224;
    case VK_RWIN:
    case VK_TVOLUMEUP: return 225;
    case VK_TTALK: return 226;
    case VK_TEND: return 227;
    default: return code;
  }
}

// Gestures reach the engine as key presses with these codes.
constexpr int32_t kGestureUp = 228;
constexpr int32_t kGestureDown = 229;
constexpr int32_t kGestureLeft = 231;
constexpr int32_t kGestureRight = 230;

}  // namespace

void Application::AllowInputProcessing(bool enabled) {
  m_inputEnabled = enabled;
  Log::ScopedLogPtr log = m_logManager.GetScopedLog(u"navigation");
  if (log->IsEnabled(kTrace)) *log->CreateStream(kTrace) << (enabled ? u"Enabling input" : u"Disabling input");
}

bool Application::ProcessKey(int32_t event, int32_t code, bool engineFlag) {
  if (!m_movie) return false;
  return m_movie->ProcessKeyEvent(event, EngineKeyCode(code), engineFlag);
}

void Application::SendGesture(int32_t code, out_param<bool>* handled) {
  // Nothing is sent when another handler already took the gesture or input is off.
  if (handled->get() || !m_inputEnabled) return;
  // Up is sent even when down was taken, so the engine always sees a whole press; either one marks
  // the gesture handled.
  const bool down = ProcessKey(kKeyDown, code);
  const bool up = ProcessKey(kKeyUp, code);
  if (down || up) handled->set(true);
}

void Application::OnSwipeUp(out_param<bool>* handled) { SendGesture(kGestureUp, handled); }
void Application::OnSwipeDown(out_param<bool>* handled) { SendGesture(kGestureDown, handled); }
void Application::OnFlickLeft(out_param<bool>* handled) { SendGesture(kGestureLeft, handled); }
void Application::OnFlickRight(out_param<bool>* handled) { SendGesture(kGestureRight, handled); }

void Application::OnButtonDown(uint32_t button, out_param<bool>* handled) {
  if (m_log->IsEnabled(kTrace)) *m_log->CreateStream(kTrace) << u"keydown " << button;
  // Unlike gestures, buttons reach the engine whatever m_inputEnabled says.
  if (ProcessKey(kKeyDown, static_cast<int32_t>(button))) handled->set(true);
}

void Application::OnButtonUp(uint32_t button, out_param<bool>* handled) {
  if (m_log->IsEnabled(kTrace)) *m_log->CreateStream(kTrace) << u"keyup " << button;
  if (ProcessKey(kKeyUp, static_cast<int32_t>(button))) handled->set(true);
}

void Application::OnSwipeComplete(uint32_t code, int32_t x, int32_t y) {
  if (m_inputEnabled && m_movie) m_movie->ProcessSwipeCompleteEvent(static_cast<int>(code), x, y);
}

void Application::OnSoftkey(bool right) {
  if (!m_inputEnabled) return;
  DWORD foregroundProcess = 0;
  const HWND foreground = GetForegroundWindow();
  if (foreground != nullptr) GetWindowThreadProcessId(foreground, &foregroundProcess);
  // A press while another process owns the foreground and this window is hidden brings the window
  // forward first.
  if (foreground != nullptr && foregroundProcess != static_cast<DWORD>(getpid()) && !GetVisibility()) {
    ShowWindow(m_window, SW_SHOWNORMAL);
    SetForegroundWindow(m_window);
  }
  const SoftkeyState& key = right ? m_rightSoftkey : m_leftSoftkey;
  // A key whose script function is gone does nothing.
  if (!key.callback.IsAlive()) return;
  // Copies: the callback may install other keys while it runs.
  const LuaFunction callback = key.callback;
  const LuaFunction context = key.context;
  LuaCallContext* calls = lua_getawesomedata(callback.GetState());
  // The callback and its context need two stack slots; without them, or without a call context,
  // nothing runs.
  if (calls == nullptr || !lua_checkstack(calls->state, 2)) return;
  zentrix::Push(*calls, callback);
  zentrix::Push(*calls, context);
  // The context is the one argument, and no results are kept.
  zentrix::Call(*calls, 1, 0);
}

}  // namespace Velora
