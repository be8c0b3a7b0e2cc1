/*
 * Keeps one process-wide cache of preview movies keyed by path, used only on the UI thread.
 * SetHost supplies the main movie and a script loader. Get loads a path until one load succeeds,
 * hooks the loader into each new movie's script state and offers the movie to the main movie as a
 * library. End drops the cache.
 */
#include "services/launcher/preview_movies.h"

#include "foundation/base/made_until_exit.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/system_language.h"
#include "platform/ce/velora_assert.h"
#include "platform/nuvex/library_manager.h"
#include "platform/nuvex/locale.h"

namespace Zeq::Services::Launcher {
namespace {

// Only when the state has package.preload, as the standard libraries make it.
void PreloadMachineStatus(lua_State* L, lua_CFunction loader) {
  // The stack stays balanced on every path: setfield has already popped the pushed function, the
  // inner pop removes preload or the non-table in its place, and the outer pop removes package or
  // the non-table there.
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "preload");
    if (lua_istable(L, -1)) {
      lua_pushcfunction(L, loader);
      lua_setfield(L, -2, "machine_status_svc");
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace

PreviewMovies& PreviewMovies::Instance() {
  VELORA_ASSERT(OnUiThread());
  return Velora::MadeUntilExit<PreviewMovies>::Get("preview movies",
                                                   [] { return std::unique_ptr<PreviewMovies>(new PreviewMovies); });
}

void PreviewMovies::End() {
  VELORA_ASSERT(OnUiThread());
  Velora::MadeUntilExit<PreviewMovies>::End();
}

void PreviewMovies::SetHost(nuvex::Movie* mainMovie, lua_CFunction machineStatusLoader) {
  VELORA_ASSERT(OnUiThread());
  m_mainMovie = mainMovie;
  m_machineStatusLoader = machineStatusLoader;
}

std::shared_ptr<nuvex::Movie> PreviewMovies::Get(const std::u16string& path) {
  VELORA_ASSERT(OnUiThread());
  const auto loaded = m_loaded.find(path);
  if (loaded != m_loaded.end()) return loaded->second;
  auto movie = std::make_shared<nuvex::Movie>();
  if (m_machineStatusLoader != nullptr) {
    // The loader is copied into the hook, so a later SetHost does not change movies already made.
    movie->OnScriptState().Connect([loader = m_machineStatusLoader](lua_State* L) { PreloadMachineStatus(L, loader); });
  }
  const nuvex::LocaleID locale = nuvex::LocaleID::GetLocaleIDByLCID(GetSystemDefaultLangID());
  if (!movie->Load(u"\\Windows\\" + path, locale.GetName(), true)) return nullptr;
  // Only a loaded movie is offered, and only while nuvex reports the main movie alive; a cached
  // hit returns before this, so a preview loaded before SetHost is never offered later.
  if (nuvex::Movie::IsAlive(m_mainMovie)) m_mainMovie->GetLibraryManager().AddReferencedLibrary(movie);
  m_loaded.emplace(path, movie);
  return movie;
}

}  // namespace Zeq::Services::Launcher
