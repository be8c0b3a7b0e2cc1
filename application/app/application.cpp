/*
 * Runs the one application object's life and its core state. Instance makes it lazily. The
 * constructor starts the engine, registers the dispatcher and routes the navigator's and flick
 * detector's gestures and buttons to the handlers. The destructor unhooks the shell services and
 * releases the workers, pages, movie and engine in a fixed order before the dispatcher goes. Tick
 * renders while the window is visible or top-most, or when forced, and compacts the Lua allocator
 * once a burst ends after a visibility change or RequestCompact asked for it. Visibility joins the
 * window flag with the shell's stays-visible query and saves and restores soft keys around a hide.
 */
#include "application/app/application.h"
#include "foundation/log/log_stream.h"

#include <chrono>
#include <stdexcept>

#include "application/shell/shell_state.h"
#include "application/shell_service/shell.h"
#include "operators/corrak/corrak_http_client.h"
#include "operators/stocks/kstl_stock.h"
#include "operators/widgets/app_visibility.h"
#include "platform/ce/module.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/display.h"
#include "platform/ce/windows/windows.h"
#include "platform/lua/fast_alloc.h"
#include "platform/nuvex/engine.h"
#include "platform/nuvex/resource_cache.h"
#include "platform/shell/stays_visible.h"
#include "services/contacts/contacts_log.h"
#include "services/contacts/poom_database.h"
#include "services/internet/weather/accu_weather_download_thread.h"
#include "services/launcher/preview_movies.h"
#include "services/machine_status/registry_sync.h"
#include "services/machine_status/ringtones/ringtones_log.h"
#include "services/net/http/http_client.h"

namespace Velora {
namespace {

using Log::Level::kTrace;
// Capacity in characters of the module path buffer.
constexpr int32_t kLongestModuleName = 256;
// How long a closing shell waits for push-mail workers still running.
constexpr std::chrono::seconds kRegistrySyncWait{5};

// The single instance; null before the first Instance, after DestroyInstance, and when the
// constructor threw.
Application* g_instance = nullptr;

// The folder of the program, ending in a backslash.
Velora::string ProgramFolder() {
  char16_t name[kLongestModuleName + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, name, kLongestModuleName);
  std::u16string_view text(name, length);
  // Example: with the module path "\Windows\velora.exe", slash is 8 and the result is "\Windows\";
  // a path with no backslash, or a failed call of length 0, gives an empty string.
  const size_t slash = text.rfind(u'\\');
  if (slash == std::u16string_view::npos) return Velora::string();
  return Velora::string(name, static_cast<int32_t>(slash + 1));
}

}  // namespace

Application* Application::Instance() {
  // When the constructor throws, g_instance stays null and the next call tries again.
  if (g_instance == nullptr) g_instance = new Application();
  return g_instance;
}

Application* Application::TryInstance() { return g_instance; }

Log::ScopedLogPtr Application::TryScopedLog(const Velora::string& name) {
  return g_instance != nullptr ? g_instance->GetScopedLog(name) : nullptr;
}

void Application::DestroyInstance() {
  // Cleared before the delete, so that code reached during destruction, such as a late radio
  // notification through TryInstance, finds no instance.
  Application* application = g_instance;
  g_instance = nullptr;
  delete application;
}

// Members are built in declaration order, and m_logManager is declared before m_log, m_navigator
// and m_swishpad, so the manager exists before these ask it for channels.
Application::Application()
    : m_name(u"_application"),
      m_store(new Services::Store()),
      m_log(m_logManager.GetScopedLog(u"application")),
      m_navigator(m_logManager.GetScopedLog(u"navigator")),
      m_swishpad(m_logManager.GetScopedLog(u"Swishpad")) {
  // Posts made under this id, such as delivered broadcasts, are dropped by the destructor's
  // Cancel.
  m_broadcastOwner = m_dispatcher.NewOwnerId();
  // A throw here leaves no instance behind, as Instance never stores it.
  if (!nuvexInitialize()) throw std::runtime_error("Application::Application nuvexInitialize failed");
  m_rootPath = ProgramFolder();
  // Slot 0 is registered before m_machineStatus is made, which needs the dispatcher.
  Dispatcher::SetInstance(0, &m_dispatcher);
  m_machineStatus = std::make_shared<Services::ProfileSyncMachineStatus>();

  // Navigator and flick detector feed the same swipe handlers; the shared handled flag stops a
  // second delivery.
  m_navigator.OnSwipeDown.Connect(this, &Application::OnSwipeDown);
  m_swishpad.OnDown.Connect(this, &Application::OnSwipeDown);
  m_navigator.OnSwipeUp.Connect(this, &Application::OnSwipeUp);
  m_swishpad.OnUp.Connect(this, &Application::OnSwipeUp);
  m_swishpad.OnLeft.Connect(this, &Application::OnFlickLeft);
  m_swishpad.OnRight.Connect(this, &Application::OnFlickRight);
  m_navigator.OnButtonDown.Connect(this, &Application::OnButtonDown);
  m_navigator.OnButtonUp.Connect(this, &Application::OnButtonUp);
  m_swishpad.OnSwipeComplete.Connect(this, &Application::OnSwipeComplete);

  // A first viewport until UpdateViewport reads the real window size.
  m_renderContext.SetViewport(0, 0, 480, 640);
  Services::Shell::SetLog(m_logManager.GetScopedLog(u"Shell"));
  Services::Ringtones::RingtonesLog().Set(m_logManager.GetScopedLog(u"veloramain"));
  Services::SetShellViewSource([this] { return CurrentView(); });
  // Before any script runs: a widget manager that the main movie makes while
  // it loads follows the visibility as much as one made later.
  Services::KvL::SetAppVisibility({[this] { return GetVisibility(); }, &OnVisibilityChanged});
}

Application::~Application() {
  Services::Shell::SetLog(nullptr);
  Services::Ringtones::RingtonesLog().Set(nullptr);
  Services::SetShellViewSource(nullptr);
  Services::KvL::SetAppVisibility({});
  // A stock fetch under way still hands its result in through the dispatcher.
  Services::KSTL_deep::KSTLStock::DestroyInstance();
  // Only after the stock fetch is gone, so no broadcast or result lambda capturing this runs
  // later.
  m_dispatcher.Cancel(m_broadcastOwner);
  services::contacts::PoomDatabase::DestroyInstance();
  services::contacts::SetContactsLog(nullptr);
  // Before the movie goes: no request may call back into a script that is
  // being torn down, and downloads the scripts still hold cancel nothing.
  Services::Weather::AccuWeatherDownloadThread::ReleaseInstance();
  Services::HTTP::WinInetHTTPClient::ReleaseInstance();
  Services::HTTP::CCorrakHTTPClient::ReleaseInstance();
  // Leaves the display out of stage init mode even if teardown started during Launch.
  SetStageInitMode(false);
  Zeq::Services::Launcher::PreviewMovies::Instance().SetHost(nullptr, nullptr);
  // Rendering stops before the pages, dialogs and movie are released.
  if (m_movie) m_movie->EnableRender(false);
  // Moved out first, so m_navigation already reads null while the navigation is destroyed.
  std::unique_ptr<Navigation> navigation = std::move(m_navigation);
  navigation.reset();
  std::unique_ptr<DialogManager> dialogManager = std::move(m_dialogManager);
  dialogManager.reset();
  // Released after the navigation and dialog manager that were given it, and before the resource
  // cache and the engine go.
  m_movie.reset();
  m_preloadImages.clear();
  nuvex::ResourceCache::Destroy();
  nuvexDeinitialize();
  EnableTracing(false);
  m_traceFileSink.reset();
  m_traceSocketSink.reset();
  CloseBroadcastReceiver();
  // Push-mail workers build registry values, which need the dispatcher.
  Services::WaitForRegistrySyncs(kRegistrySyncWait);
  // Last, after up to kRegistrySyncWait for push-mail workers that still post through it.
  Dispatcher::ClearInstances();
}

bool Application::Tick(bool forced) {
  // Example: hidden, not top-most and not forced gives false with no frame drawn.
  if (!GetVisibility() && !m_topMost && !forced) return false;
  if (!m_movie) return false;
  const bool wantsMore = m_movie->UpdateAndRender(m_stage, m_renderContext);
  // Compaction waits until the engine wants no more frames, so it never interrupts an animation.
  if (!wantsMore && m_compactPending) {
    fast_compact();
    m_compactPending = false;
  }
  return wantsMore;
}

Services::ShellView Application::CurrentView() const {
  Services::ShellView view;
  view.visible = GetVisibility();
  if (m_navigation && m_navigation->GetCurrentRequest() != nullptr) {
    view.currentPage = m_navigation->GetCurrentRequest()->GetURL();
  }
  return view;
}

bool Application::GetVisibility() const {
  // The window flag wins; otherwise the shell query must succeed and report non-zero.
  if (m_visible) return true;
  uint32_t staysVisible = 0;
  return shell::QueryStaysVisible(&staysVisible) && staysVisible != 0;
}

void Application::SetWindowVisibility(bool visible) {
  // Compared against the joined visibility, so with the shell's stays-visible set a show changes
  // nothing, while a hide still goes ahead.
  if (visible == GetVisibility()) return;
  if (m_navigation && m_navigation->GetCurrentRequest() != nullptr) {
    // A page that set its keys while the window was away keeps them.
    if (!visible) {
      m_hiddenTitle = m_navigation->GetTitle();
      m_savedLeftSoftkey = m_leftSoftkey;
      m_savedRightSoftkey = m_rightSoftkey;
    } else if (m_hiddenTitle.length() != 0 && m_hiddenTitle == m_navigation->GetTitle()) {
      SetLeftSoftkey(m_savedLeftSoftkey);
      SetRightSoftkey(m_savedRightSoftkey);
    }
  }
  m_visible = visible;
  if (m_log->IsEnabled(kTrace)) {
    *m_log->CreateStream(kTrace) << u"[Velora][Application][" << GetTickCount()
                                 << u"] Window visibility status changed: " << (visible ? 1 : 0);
  }
  // Fired after m_visible changes, so listeners read the new state.
  OnVisibilityChanged.Fire();
  m_compactPending = true;
}

void Application::SetVisibility(bool visible) {
  if (visible) {
    // Only moves the window; m_visible changes when the window procedure reports activation
    // through SetWindowVisibility.
    ShowWindow(m_window, SW_SHOWNORMAL);
    SetForegroundWindow(m_window);
  } else {
    ShowWindow(m_window, SW_MINIMIZE);
  }
}

void Application::SetTopMost(bool topMost) {
  // Tick reads the flag to keep rendering while the window is hidden.
  m_topMost = topMost;
  SetWindowPos(m_window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

ScreenOrientation Application::GetOrientation() {
  // Only the exact permanent value "true" allows landscape; anything else, including a missing
  // value, stays portrait.
  if (m_store->GetStringValue(Services::Lifetime_Permanent, u"EnableLandscape") != Velora::string(u"true")) {
    return ScreenOrientation_Portrait;
  }
  DEVMODEW mode{};
  mode.dmSize = kDevModeSize;
  mode.dmFields = DM_DISPLAYORIENTATION;
  // A failed query also counts as portrait.
  if (ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr) != DISP_CHANGE_SUCCESSFUL) {
    return ScreenOrientation_Portrait;
  }
  // A rotation of 90 or 270 is landscape; 0 or 180 is portrait.
  return mode.dmDisplayOrientation == DMDO_90 || mode.dmDisplayOrientation == DMDO_270 ? ScreenOrientation_Landscape
                                                                                       : ScreenOrientation_Portrait;
}

void Application::SetStageInitMode(bool on) {
  // A repeated value sends no second escape.
  if (on == m_stageInitMode) return;
  m_stageInitMode = on;
  constexpr int kStageInitModeOn = 100025;
  constexpr int kStageInitModeOff = 100026;
  HDC screen = GetDC(nullptr);
  ExtEscape(screen, on ? kStageInitModeOn : kStageInitModeOff, 0, nullptr, 0, nullptr);
  ReleaseDC(nullptr, screen);
}

void Application::UpdateViewport() {
  RECT rect{};
  GetWindowRect(m_window, &rect);
  // Example: a window rect of 0,0 to 480,640 gives a 480 by 640 viewport.
  m_renderContext.SetViewport(0, 0, rect.right - rect.left, rect.bottom - rect.top);
}

Velora::string Application::LocalizeText(const Velora::string& text) const {
  // Example: "[[title]]" is looked up in the main movie's locale; "Hi", or any text while there is
  // no movie, comes back unchanged.
  if (text.length() < 2 || text.c_str()[0] != u'[' || text.c_str()[1] != u'[' || !m_movie) return text;
  const std::u16string localized = m_movie->GetLocale().GetString(std::u16string_view(text.c_str(), text.length()));
  return Velora::string(localized.c_str(), static_cast<int32_t>(localized.size()));
}

Log::ScopedLogPtr Application::GetScopedLog(const Velora::string& name) { return m_logManager.GetScopedLog(name); }

}  // namespace Velora
