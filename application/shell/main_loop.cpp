#include "application/shell/main_loop.h"

#include "application/app/application.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/kernel/msg_queue.h"
#include "platform/ce/kernel/power.h"
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/windows.h"
#include "services/launcher/icon_loader.h"

namespace Velora {
namespace {

using Log::Level::kError;
using Log::Level::kInfo;
using Log::Level::kTrace;
constexpr DWORD kPowerRecordSize = 276;
constexpr DWORD kForcedFrameBits = WindowMessages::kRenderForceOneFrame | WindowMessages::kRenderForceBurst;

Log::ScopedLogPtr PowerLog() { return Application::TryScopedLog(u"power"); }

void Write(const Log::ScopedLogPtr& log, int32_t level, const char16_t* text) {
  if (log && log->IsEnabled(level)) *log->CreateStream(level) << text;
}

void WriteBacklight(const Log::ScopedLogPtr& log, const char16_t* what) {
  if (log && log->IsEnabled(kInfo)) {
    *log->CreateStream(kInfo) << u"[Velora][Power][" << GetTickCount() << u"] " << what;
  }
}

bool BacklightIsOff() {
  CEDEVICE_POWER_STATE state = PwrDeviceUnspecified;
  if (GetDevicePower(ce::kBacklightDevice, POWER_NAME, &state) != ERROR_SUCCESS) return false;
  return state == D2 || state == D3 || state == D4;
}

void TranslateAndDispatch(const MSG& message) {
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool ShouldRender(const Application* application, WPARAM flags) {
  if ((flags & kForcedFrameBits) != 0) return true;
  return application->GetVisibility() || application->GetTopMost();
}

bool SceneChanged() {
  const Application* application = Application::TryInstance();
  const std::shared_ptr<nuvex::Movie>* movie = application == nullptr ? nullptr : &application->GetMovie();
  return movie != nullptr && *movie && (*movie)->IsSceneChanged();
}

// A message handled while the shell is idle (a key a script took, a list's
// rows released late from the dispatcher, a pen movement) may leave the scene
// changed with no frame to come: it asks for one forced frame, also while the
// window is hidden, so that the change is drawn and the published scene
// follows it. Whether a change waits is read from the scene itself, not from
// what this message did: a change left undrawn before must not make every
// later message take a frame for asked already. Requests posted before the
// first is taken go into its burst and draw nothing more; a render request
// that draws nothing (the window hidden) is no change to draw.
void HandleIdleMessage(const MSG& message) {
  TranslateAndDispatch(message);
  if (message.message == WindowMessages::kRenderRequest || GetShellState().m_closing || !SceneChanged()) return;
  PostMessageW(GetShellState().m_mainWindow, WindowMessages::kRenderRequest, WindowMessages::kRenderForceOneFrame, 0);
}

// A hidden window's burst ends on a frame it skips, which the movie never
// sees: the movie is told, so that the published scene follows the last frame
// drawn even when the interval between publications held that frame back.
void EndBurst() {
  const Application* application = Application::TryInstance();
  if (application != nullptr && application->GetMovie()) application->GetMovie()->EndBurst();
}

// The launcher's icon loader comes with the first frame of the process, so
// that it usually exists before a script asks for an icon; made before that
// frame renders, whether a pen movement or an empty queue brings it.
void CreateIconLoaderOnFirstFrame(bool& firstFrame) {
  if (!firstFrame) return;
  firstFrame = false;
  Zeq::Services::Launcher::IconLoader::Instance();
}

}  // namespace

bool CheckPower() {
  const ShellState& shell = GetShellState();
  alignas(POWER_BROADCAST) BYTE record[kPowerRecordSize];
  DWORD bytesRead = 0;
  DWORD flags = 0;
  if (!ReadMsgQueue(shell.m_powerQueue, record, sizeof record, &bytesRead, 0, &flags)) {
    if (GetLastError() != static_cast<DWORD>(ERROR_TIMEOUT)) {
      Write(PowerLog(), kError, u"ReadMsgQueue failing with unexpected reason");
    }
    return false;
  }
  const Log::ScopedLogPtr log = PowerLog();
  Write(log, kTrace, u"XYZZY");
  if (reinterpret_cast<const POWER_BROADCAST*>(record)->Message != PBT_TRANSITION) return false;
  if (!BacklightIsOff()) return false;
  WriteBacklight(log, u"Backlight is off -- suspending render loop.");
  do {
    if (!ReadMsgQueue(shell.m_powerQueue, record, sizeof record, &bytesRead, INFINITE, &flags)) return false;
  } while (BacklightIsOff());
  WriteBacklight(log, u"Backlight is back on -- resuming render loop.");
  return true;
}

int RunMessageLoop() {
  VELORA_ASSERT(OnUiThread());
  const ShellState& shell = GetShellState();
  MSG message{};
  bool firstFrame = true;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    Application* application = Application::TryInstance();
    if (message.message != WindowMessages::kRenderRequest || shell.m_closing || application == nullptr ||
        !ShouldRender(application, message.wParam)) {
      HandleIdleMessage(message);
      continue;
    }
    WPARAM burstFlags = message.wParam;
    CheckPower();
    if (application->GetMovie()) application->GetMovie()->UpdateReset();
    bool wantsMore = true;
    for (;;) {
      MSG taken{};
      const bool tookOne = PeekMessageW(&taken, nullptr, 0, 0, PM_REMOVE);
      if (tookOne) message = taken;
      if (tookOne && taken.message == WindowMessages::kRenderRequest) {
        burstFlags |= taken.wParam;
      } else if (tookOne && taken.message == WM_MOUSEMOVE && taken.hwnd == shell.m_mainWindow) {
        const std::shared_ptr<nuvex::Movie>& movie = application->GetMovie();
        if (application->IsInputEnabled() && movie) {
          movie->ProcessMouseEvent(WM_MOUSEMOVE, GET_X_LPARAM(taken.lParam), GET_Y_LPARAM(taken.lParam));
        }
        CreateIconLoaderOnFirstFrame(firstFrame);
        // Forced when the movement or a message before it changed the scene
        // (see below).
        wantsMore = application->Tick(SceneChanged());
      } else if (tookOne) {
        TranslateAndDispatch(taken);
      } else {
        // A message handled after the burst's forced frame (a key pressed
        // meanwhile) may have changed the scene: a hidden window would skip
        // the next frame and end the burst with the change undrawn, so that
        // frame is forced too.
        const bool forced = (burstFlags & kForcedFrameBits) != 0 || SceneChanged();
        burstFlags &= ~static_cast<WPARAM>(WindowMessages::kRenderForceOneFrame);
        CreateIconLoaderOnFirstFrame(firstFrame);
        wantsMore = application->Tick(forced);
      }
      if (shell.m_closing) break;
      if (CheckPower()) wantsMore = true;
      if (shell.m_closing) break;
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      if (!wantsMore) break;
    }
    EndBurst();
    if (message.message == WM_QUIT) break;
  }
  return static_cast<int>(message.wParam);
}

}  // namespace Velora
