// A dialog's way in and out: the manager's half of the two-phase
// transitions, and the clean-up at the frame after a dialog has gone out.
#include "application/app/application.h"
#include "application/pages/dialog_manager.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "foundation/log/log.h"
#include "platform/ce/windows/windows.h"

namespace Velora {
namespace {

using Log::Level::kTrace;

void AllowInput(bool enabled) {
  if (Application* application = Application::TryInstance()) application->AllowInputProcessing(enabled);
}

}  // namespace

void DialogManager::In(DialogRequest* request) {
  WriteDialogLog(kTrace, u"Animating a dialog in");
  if (request->m_below == nullptr && !m_topAnnounced) {
    m_topAnnounced = true;
    OnTopDialogIn.Fire();
  }
  if (OnDialogIn.GetCount() > 0) {
    OnDialogIn.Fire(request);
  } else {
    DialogInComplete(request);
  }
}

void DialogManager::DialogInComplete(DialogRequest* request) {
  WriteDialogLog(kTrace, u"Finished animating dialog in");
  // One already on its way out keeps input off until it has gone.
  if (request != nullptr && request == m_top && !request->m_exiting) AllowInput(true);
}

void DialogManager::ExitRequested(DialogRequest* request) {
  WriteDialogLog(kTrace, u"Got a dialog exit request");
  if (request == m_top && request->m_shown) AllowInput(false);
  if (OnDialogOut.GetCount() > 0) {
    OnDialogOut.Fire(request);
  } else {
    DialogOutComplete(request);
  }
}

void DialogManager::DialogOutComplete(DialogRequest* request) {
  WriteDialogLog(kTrace, u"Dialog finished animating out");
  if (request == nullptr) {
    WriteDialogLog(kTrace, u"Why is pDialog NULL here?");
    return;
  }
  // A second word for the same dialog would pop the soft keys of the one
  // below it.
  if (request->m_out || request->m_manager != this) return;
  request->m_out = true;
  DialogRequest* below = request->m_below;
  DialogRequest* above = request->m_above;
  if (below != nullptr) below->m_above = above;
  if (above != nullptr) above->m_below = below;
  request->m_below = nullptr;
  request->m_above = nullptr;
  if (request == m_top) {
    m_top = below;
    if (m_top == nullptr && m_topAnnounced) {
      m_topAnnounced = false;
      OnTopDialogOut.Fire();
    }
  }
  // A request that was never shown saved no soft keys.
  if (Application* application = Application::TryInstance(); application != nullptr && request->m_shown) {
    application->RestoreSoftkeySate();
  }
  request->OnExit.Fire(request);
  request->m_cleanUpConnection = request->m_dock->OnUpdate().Connect([this, request] { CleanUp(request); });
  RequestFrames();
}

void DialogManager::RequestFrames() {
  PostMessageW(GetShellState().m_mainWindow, WindowMessages::kRenderRequest, WindowMessages::kRenderForceBurst, 0);
}

void DialogManager::CleanUp(DialogRequest* request) {
  // Held until the end: the stack's reference may be the last one.
  const boost::intrusive_ptr<DialogRequest> kept(request);
  request->CleanUp();
  // During a navigation its page turns input on once it has come in.
  if (request->m_shown && m_enabled) AllowInput(true);
  std::erase(m_requests, kept);
}

}  // namespace Velora
