/*
 * Runs one page transition as a chain of engine update callbacks. Begin turns off dialogs and
 * input, drops any request two back and asks the previous request to go out; its out-complete
 * event then runs AttachPage, which adds the new component at opacity 0. The component's first
 * update calls Shown, which makes it opaque, restores dialogs and input for the current request
 * and hands over to the page script. NavigateComplete waits for the dock's next update before
 * OutComplete or InComplete, and InComplete frees the previous request. A set of live requests
 * lets pointers held by scripts be checked.
 */
#include "application/pages/request.h"

#include <stdexcept>
#include <unordered_set>

#include "application/app/application.h"
#include "application/pages/dialog_manager.h"
#include "application/pages/navigation.h"
#include "application/pages/page.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_stream.h"
#include "foundation/url/url_log.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "platform/nuvex/lua_load_file.h"
#include "platform/nuvex/script_errors.h"
#include "swig/runtime/binding_types.h"

namespace Velora {
namespace {

using Log::Level::kTrace;
// Passed to SetOpacity once the page is shown; 100 << 16 is 6553600.
constexpr int32_t kOpaque = 100 << 16;

// Every request not yet destroyed; requests are made and destroyed on the UI
// thread only.
std::unordered_set<const Request*>& LiveRequests() {
  // A function-local static, so the set exists before the first request is made.
  static std::unordered_set<const Request*> requests;
  return requests;
}

void EnableDialogs(bool enabled) {
  if (DialogManager* dialogs = Application::Instance()->GetDialogManager()) dialogs->SetEnabled(enabled);
}

}  // namespace

// page must not be null, since its script path is read here. The request owns previous from now on
// and destroys it along with itself, unless Begin or InComplete drops it first.
Request::Request(Navigation& navigation, PageGroup* group, Page* page, nuvex::Asset* dock, const zentrix::URL& url,
                 std::unique_ptr<Request> previous)
    : m_navigation(navigation),
      m_dock(dock),
      m_group(group),
      m_page(page),
      m_url(url),
      m_previous(std::move(previous)),
      m_scriptURL(page->GetExternalScriptPath()) {
  VELORA_ASSERT(OnUiThread());
  LiveRequests().insert(this);
}

bool Request::IsLive(const Request* request) {
  VELORA_ASSERT(OnUiThread());
  return LiveRequests().contains(request);
}

Request::~Request() {
  VELORA_ASSERT(OnUiThread());
  LiveRequests().erase(this);
  // Each connection still open is removed; ones already 0 are skipped by Disconnect.
  if (m_component) {
    Disconnect(m_component->OnUpdate(), m_shownConnection);
    Disconnect(m_component->OnScriptReady(), m_scriptReadyConnection);
  }
  if (m_dock != nullptr) {
    Disconnect(m_dock->OnUpdate(), m_outCompleteConnection);
    Disconnect(m_dock->OnUpdate(), m_inCompleteConnection);
  }
}

zentrix::SwigScriptObject Request::GetScriptObject() { return {velora::swig::TypeOf<Request>(), this, false}; }

void Request::Begin(bool immediate) {
  m_beginTick = GetTickCount();
  Write(u"Beginning request");
  Write(u"Canceling current dialogs and disabling new ones");
  Application& application = *Application::Instance();
  // Dialog requests in progress are cancelled and new ones refused until the current request's
  // Shown turns them back on.
  if (DialogManager* dialogs = application.GetDialogManager()) dialogs->CancelCurrentRequests();
  EnableDialogs(false);
  application.AllowInputProcessing(false);
  application.ClearSoftkeyStacks();
  // Forced updates stay on through the transition; InComplete of the current request turns them
  // off.
  if (nuvex::Movie* movie = m_dock->GetMovie()) movie->ForceUpdateEnable(true);
  if (!m_previous) {
    AttachPage();
    return;
  }
  // A request two back means the previous transition never reached InComplete; cleaning it up now
  // leaves only the outgoing and the incoming page in the scene.
  if (m_previous->m_previous) {
    m_previous->m_previous->CleanUp();
    m_previous->m_previous.reset();
  }
  // immediate hides the outgoing page at once, instead of leaving it visible during its out
  // animation.
  if (immediate && m_previous->m_component) {
    m_previous->m_component->SetOpacity(0);
    m_previous->m_component->SetVisible(false);
  }
  // AttachPage runs when the outgoing request's out transition completes, and disconnects itself
  // there so it runs once.
  m_previous->m_outComplete.Connect(this, &Request::AttachPage);
  m_previous->TakeOut(NavigateDirection_None);
}

void Request::TakeOut(uint32_t direction) {
  m_navigatingOut = true;
  // With no script listening, the out transition counts as complete after the dock's next update.
  if (NavigateOutTo.GetCount() > 0) {
    NavigateOutTo.Fire(direction);
  } else {
    NavigateComplete();
  }
}

void Request::AttachPage() {
  if (m_previous) m_previous->m_outComplete.Disconnect(this, &Request::AttachPage);
  ComponentReference* reference = m_page->ComponentExists(u"page");
  if (reference == nullptr) throw std::runtime_error("Navigation::Navigate found no component \"page\" on the page");
  reference->AddQueryDefaultsTo(m_url);
  m_component = std::make_unique<nuvex::Component>();
  // This publishes the request to the page movie's scripts under its name, _request.
  m_page->AttachComponent(*reference, *m_component, *m_dock, true, this);
  m_navigation.SetTitle(m_page->GetTitle());
  // Starts invisible; Shown makes it opaque on the component's first update.
  m_component->SetOpacity(0);
  m_shownConnection = m_component->OnUpdate().Connect([this] { Shown(); });
  if (m_scriptURL.GetKind() != zentrix::URL::kEmpty) {
    // The external script is loaded only for pages that name one, and only once the component
    // reports that scripting is ready.
    m_scriptReadyConnection = m_component->OnScriptReady().Connect([this] { LoadScript(); });
  }
}

void Request::LoadScript() {
  // Disconnected first, so the script is loaded once.
  Disconnect(m_component->OnScriptReady(), m_scriptReadyConnection);
  const nuvex::ComponentClip* clip = m_component->GetComponentClip();
  if (clip == nullptr) return;
  lua_State* L = clip->GetLuaState();
  const Velora::string path = m_scriptURL.ToString();
  if (!nuvex::LuaLoadFile(L, path.c_str()) || lua_pcall(L, 0, 0, 0) != 0) nuvex::LuaError(L);
}

void Request::Shown() {
  m_component->SetOpacity(kOpaque);
  Disconnect(m_component->OnUpdate(), m_shownConnection);
  // A superseded request finishing late does not re-enable dialogs or input while a newer
  // transition runs.
  if (m_navigation.GetCurrentRequest() == this) {
    Log::ScopedLogPtr log = m_navigation.GetLog();
    if (log && log->IsEnabled(kTrace)) {
      *log->CreateStream(kTrace) << u"Current request has navigated in (" << (GetTickCount() - m_beginTick)
                                 << u"), enabling dialogs\n";
    }
    EnableDialogs(true);
    Application::Instance()->AllowInputProcessing(true);
  }
  m_navigatingOut = false;
  if (NavigateInFrom.GetCount() > 0) {
    if (m_navigation.OnBackgroundAnimate.GetCount() > 0) m_navigation.OnBackgroundAnimate.Fire(m_direction);
    NavigateInFrom.Fire(m_direction);
  } else {
    NavigateComplete();
  }
}

void Request::NavigateComplete() {
  if (m_navigatingOut) {
    // Connects at most once; an id of 0 means not connected.
    if (m_outCompleteConnection == 0) m_outCompleteConnection = m_dock->OnUpdate().Connect([this] { OutComplete(); });
    return;
  }
  if (nuvex::Movie* movie = m_dock->GetMovie()) movie->UpdateReset();
  if (m_inCompleteConnection == 0) m_inCompleteConnection = m_dock->OnUpdate().Connect([this] { InComplete(); });
}

void Request::OutComplete() {
  Disconnect(m_dock->OnUpdate(), m_outCompleteConnection);
  WriteWithUrl(u"Navigate out complete: ");
  m_outComplete.Fire();
}

void Request::InComplete() {
  Disconnect(m_dock->OnUpdate(), m_inCompleteConnection);
  WriteWithUrl(u"Navigate in complete: ");
  // The previous page is removed only after this one is fully in, so both stay in the scene during
  // the transition.
  DropPrevious();
  nuvex::Movie* movie = m_dock->GetMovie();
  if (movie != nullptr) movie->UpdateReset();
  // Only the current request turns forced updates off; a superseded one leaves them on for the
  // newer transition.
  if (m_navigation.GetCurrentRequest() == this && movie != nullptr) movie->ForceUpdateEnable(false);
}

void Request::DropPrevious() {
  if (!m_previous) return;
  m_previous->CleanUp();
  m_previous.reset();
}

void Request::CleanUp() {
  if (m_component) {
    Disconnect(m_dock->OnUpdate(), m_inCompleteConnection);
    Disconnect(m_dock->OnUpdate(), m_outCompleteConnection);
    Disconnect(m_component->OnUpdate(), m_shownConnection);
    Disconnect(m_component->OnScriptReady(), m_scriptReadyConnection);
    // Listeners go before the component is detached, so no callback reaches a request that is
    // being destroyed.
    if (ComponentReference* reference = m_page->ComponentExists(u"page")) {
      m_page->DetachComponent(*reference, *m_component, *m_dock, this);
    }
    m_component.reset();
    Write(u"Finished cleaning up a request");
  } else {
    Write(u"Cleaned up a request that was never begun");
  }
  // Compaction is requested after every cleanup, whether or not the request began.
  Application::Instance()->RequestCompact();
}

void Request::Write(const char16_t* text) {
  Log::ScopedLogPtr log = m_navigation.GetLog();
  if (log && log->IsEnabled(kTrace)) *log->CreateStream(kTrace) << text;
}

void Request::WriteWithUrl(const char16_t* text) {
  Log::ScopedLogPtr log = m_navigation.GetLog();
  if (log && log->IsEnabled(kTrace)) *log->CreateStream(kTrace) << text << m_url;
}

// Resets the id to 0, so a second call, as from CleanUp and then the destructor, does nothing.
void Request::Disconnect(nuvex::Event<>& event, nuvex::ConnectionId& connection) {
  if (connection == 0) return;
  event.Disconnect(connection);
  connection = 0;
}

}  // namespace Velora
