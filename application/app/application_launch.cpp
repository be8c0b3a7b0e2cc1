// From a configured application to a running one: the stage for the window
// and the main movie.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "application/app/application.h"
#include "application/pages/configuration.h"
#include "application/pages/movie_script_state.h"
#include "application/window/window_messages.h"
#include "foundation/log/log_stream.h"
#include "foundation/url/url_module.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/system_language.h"
#include "platform/ce/windows/windows.h"
#include "platform/nuvex/locale.h"
#include "platform/nuvex/movie_trailer.h"
#include "platform/nuvex/resource_cache.h"
#include "services/contacts/contacts_log.h"
#include "services/contacts/poom_database.h"
#include "services/launcher/preview_movies.h"
#include "services/messaging/mail_account_record.h"

namespace Velora {
namespace {

using Log::Level::kError;
constexpr int kDamagedMovieExitCode = 3;  // a missing movie's too

// Every ".nv" of the path, in any case, becomes ".nuvex".
Velora::string WithNuvexExtension(const Velora::string& path) {
  std::u16string text(path.view());
  for (size_t at = 0; at + 3 <= text.size();) {
    if (text[at] == u'.' && (text[at + 1] | 0x20) == u'n' && (text[at + 2] | 0x20) == u'v') {
      text.replace(at, 3, u".nuvex");
      at += 6;
    } else {
      ++at;
    }
  }
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

// A relative location lies beside the program.
zentrix::URL AbsoluteMovieUrl(zentrix::URL url) {
  if (url.GetKind() == zentrix::URL::kRelative) return zentrix::URL::GetCurrentModuleUrl().MakeAbsolute(url);
  return url;
}

}  // namespace

void Application::Launch() {
  // Before the main movie's scripts can ask for an account made earlier.
  database::MoveEarlierMailAccountRecord();
  LoadConfiguration(*this);
  if (m_window == nullptr) throw std::runtime_error("Application::Launch HWND is null, SetHWND must be called first");
  SetStageInitMode(true);
  const bool staged = m_stage.Initialize(m_window);
  SetStageInitMode(false);
  if (!staged) throw std::runtime_error("Nuvex stage initialize failed");
  zentrix::URL moviePath = AbsoluteMovieUrl(m_moviePath);
  EndUnlessTheTrailerHolds(moviePath.ToString(zentrix::URL::kNoQuery));
  std::shared_ptr<nuvex::Movie> movie;
  if (!LoadMovie(moviePath, false, movie)) {
    throw std::runtime_error("Application::Launch could not create Velora.nv movie");
  }
  m_movie = movie;
  // The launcher's page previews become libraries of the main movie, their
  // scripts seeing the machine-status module only.
  Zeq::Services::Launcher::PreviewMovies::Instance().SetHost(m_movie.get(), ServiceModuleOpen("machine_status_svc"));
  if (m_dialogManager) m_dialogManager->SetMovie(m_movie);
  if (m_navigation) {
    m_navigation->OnNavigate.Connect(this, &Application::OnNavigate);
    m_navigation->SetMovie(m_movie);
  }
  OpenBroadcastReceiver();
  if (m_navigation) {
    if (PageGroup* top = m_navigation->GetPageGroup()) AttachLibraries(*top);
  }
  for (const std::unique_ptr<PreloadImage>& image : m_preloadImages) {
    zentrix::URL path = image->GetPath();
    nuvex::ResourceCache::Instance().AddPersistentTexture(path.ToString().view());
  }
  // Opened now, so that the first script that asks finds the store logged on
  // and the favourites already queried; the store keeps that result itself.
  services::contacts::SetContactsLog(m_logManager.GetScopedLog(u"Contacts"));
  services::contacts::PoomDatabase::Instance()->GetFavorite();
  WarmUpCitiesDatabase();
}

void Application::OnNavigate(uint32_t) {
  m_navigator.SetMode(Services::Navigator::NavigatorMode_VerticalSwipe);
  m_swishpad.SetVerticalEnabled(true);
  m_swishpad.SetHorizontalEnabled(true);
}

// Every page's movies are loaded before the first page shows: sub-groups
// first, in name order, then the group's pages in their order.
void Application::AttachLibraries(PageGroup& group) {
  for (const auto& [name, subGroup] : group.GetGroups()) AttachLibraries(*subGroup);
  for (const auto& [order, page] : group.GetOrderedPages()) {
    for (const auto& [name, child] : page->GetComponents()) {
      if (auto* reference = dynamic_cast<ComponentReference*>(child.get())) reference->Attach(*m_movie);
    }
  }
}

void Application::EndUnlessTheTrailerHolds(const Velora::string& path) {
  // Only a packed movie carries a trailer to test.
  const int at = path.find(u".nuvex", 1);
  if (at < 0 || nuvex::MovieTrailerTest(path.view())) return;
  // A damaged or missing movie is a failed start, not a clean one: the
  // phone's silent exit 0 would read as success to whoever started the shell.
  // Which of the two it is tells whoever reads the log where to look.
  const std::optional<std::filesystem::path> file = ce::MapPath(path.view());
  std::error_code unreadable;
  const bool missing = !file || !std::filesystem::exists(*file, unreadable);
  Log::ScopedLogPtr log = m_logManager.GetScopedLog(u"veloramain");
  if (log->IsEnabled(kError)) {
    *log->CreateStream(kError) << (missing ? u"The main movie is missing: "
                                           : u"The main movie failed its integrity test: ")
                               << path;
  }
  _exit(kDamagedMovieExitCode);
}

bool Application::LoadMovie(zentrix::URL url, bool isReference, std::shared_ptr<nuvex::Movie>& movie) {
  movie = std::make_shared<nuvex::Movie>();
  movie->OnScriptState().Connect([this](lua_State* L) { InstallScriptModules(L); });
  movie->OnScriptState().Connect([this](lua_State* L) { InstallApplicationGlobal(L); });
  url = AbsoluteMovieUrl(url);
  movie->Initialize(m_window);
  const nuvex::LocaleID locale = nuvex::LocaleID::GetLocaleIDByLCID(GetSystemDefaultLangID());
  const Velora::string path = url.ToString(zentrix::URL::kNoQuery);
  if (movie->Load(path.view(), locale.GetName(), isReference)) {
    PostMessageW(m_window, WindowMessages::kRenderRequest, 0, 0);
    return true;
  }
  // The packed movie is tested before it is loaded, as the main movie is.
  const Velora::string packed = WithNuvexExtension(path);
  if (!nuvex::MovieTrailerTest(packed.view())) return false;
  return movie->Load(packed.view(), u"en-us", isReference);
}

}  // namespace Velora
