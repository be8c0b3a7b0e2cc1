/*
 * Carries one showing of a dialog from request to clean-up. Show attaches the dialog's
 * "dialogItem" component in the dock and waits for its first update, and Drawn then fires OnShow
 * for the manager. Exit records the exit type and hands the request to the manager through
 * m_exitRequested. CleanUp detaches everything once the manager has unlinked it. The flags
 * m_shown, m_exiting and m_cleanedUp keep each step to at most one run.
 */
#include "application/pages/dialog_request.h"

#include "application/app/application.h"
#include "application/pages/dialog_manager.h"
#include "application/pages/page.h"
#include "foundation/log/log_stream.h"
#include "foundation/url/url_log.h"
#include "platform/ce/time/clock.h"
#include "swig/runtime/binding_types.h"

namespace Velora {
namespace {

using Log::Level::kError;
using Log::Level::kTrace;

constexpr char16_t kRootComponent[] = u"dialogItem";

}  // namespace

DialogRequest::DialogRequest(DialogManager& manager, Dialog& dialog, nuvex::Asset& dock, const zentrix::URL& url)
    : m_manager(&manager), m_url(url), m_dock(&dock), m_dialog(&dialog) {}

DialogRequest::~DialogRequest() = default;

zentrix::SwigScriptObject DialogRequest::GetScriptObject() {
  return {velora::swig::TypeOf<DialogRequest>(), this, false};
}

void DialogRequest::PushInstance(lua_State* L) { velora::swig::PushCounted(L, this); }

void PushToLua(LuaCallContext& context, DialogRequest* request) { velora::swig::PushCounted(context.state, request); }

void DialogRequest::Show() {
  // A request that is going out or already cleaned up must not attach a component again.
  if (m_cleanedUp || m_exiting || m_shown) return;
  ComponentReference* reference = m_dialog->ComponentExists(kRootComponent);
  if (!m_manager->IsEnabled() || reference == nullptr) {
    // Turned away before anything was saved or switched: it goes out as
    // cancelled and leaves input and the soft keys as they are.
    Exit(DialogExitType_Cancel);
    if (reference == nullptr) {
      Log::ScopedLogPtr log = Application::TryScopedLog(u"navigation");
      if (log && log->IsEnabled(kError)) {
        *log->CreateStream(kError) << u"A dialog without a component \"dialogItem\" cannot be shown: " << m_url;
      }
    } else {
      WriteDialogLog(kTrace, u"Got a request to show a dialog while dialogs are disabled");
    }
    return;
  }
  WriteWithTick(u"] Showing dialog: ");
  Application& application = *Application::Instance();
  // Input stays off until the manager's DialogInComplete turns it back on for the top request.
  application.AllowInputProcessing(false);
  // DialogOutComplete restores the soft keys only for requests with m_shown set, which is why the
  // flag is set right after saving.
  application.SaveSoftkeyState();
  m_shown = true;
  reference->AddQueryDefaultsTo(m_url);
  m_component = std::make_unique<nuvex::Component>();
  Page::AttachComponent(*reference, *m_component, *m_dock, true, this);
  // The first update of the new component means it has been drawn; Drawn disconnects itself, so
  // OnShow fires once.
  m_drawnConnection = m_component->OnUpdate().Connect([this] { Drawn(); });
  DialogManager::RequestFrames();
}

void DialogRequest::Drawn() {
  WriteWithTick(u"] Finished showing dialog: ");
  m_component->OnUpdate().Disconnect(m_drawnConnection);
  m_drawnConnection = 0;
  OnShow.Fire(this);
}

void DialogRequest::Exit(int32_t exitType) {
  if (m_cleanedUp || m_exiting) return;
  // Set before firing, so a listener that calls Exit again returns at once.
  m_exiting = true;
  m_result.ExitType = exitType;
  m_exitRequested.Fire(this);
}

void DialogRequest::CleanUp() {
  if (m_cleanedUp) return;
  m_cleanedUp = true;
  m_dock->OnUpdate().Disconnect(m_cleanUpConnection);
  m_cleanUpConnection = 0;
  // With the manager's handlers unhooked, a late Drawn or Exit no longer reaches it.
  OnShow.Disconnect(m_manager, &DialogManager::In);
  m_exitRequested.Disconnect(m_manager, &DialogManager::ExitRequested);
  if (m_component) {
    if (m_drawnConnection != 0) m_component->OnUpdate().Disconnect(m_drawnConnection);
    m_drawnConnection = 0;
    // Detached only while the dialog still has the component; otherwise the component is just
    // released.
    if (ComponentReference* reference = m_dialog->ComponentExists(kRootComponent)) {
      Page::DetachComponent(*reference, *m_component, *m_dock, this);
    }
    m_component.reset();
    WriteDialogLog(kTrace, u"Cleaning up a dialog");
  } else {
    WriteDialogLog(kTrace, u"Cleaning up a dialog that was never shown");
  }
  // With a null manager, DialogOutComplete ignores this request, since its manager check no longer
  // matches.
  m_manager = nullptr;
}

void WriteDialogLog(int32_t level, const char16_t* text) {
  Log::ScopedLogPtr log = Application::TryScopedLog(u"navigation");
  if (log && log->IsEnabled(level)) *log->CreateStream(level) << text;
}

void DialogRequest::WriteWithTick(const char16_t* text) {
  Log::ScopedLogPtr log = Application::TryScopedLog(u"navigation");
  if (log && log->IsEnabled(kTrace)) {
    *log->CreateStream(kTrace) << u"[Velora][Navigation][" << GetTickCount() << text << m_url;
  }
}

}  // namespace Velora
