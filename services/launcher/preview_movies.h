// The movies that preview the home screen's pages. Each is loaded once per
// path for the whole process, as a reference movie whose libraries the main
// movie's components can show, and its scripts see only the machine-status
// module.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "lua.hpp"
#include "platform/nuvex/movie.h"

namespace Zeq::Services::Launcher {

class PreviewMovies {
 public:
  // The previews of the process, made at the first call, which registers
  // End as an exit handler: the movies and their scripts go while the
  // dispatcher and the timers they use are still there. UI thread.
  static PreviewMovies& Instance();
  // Ends the previews of the process, when there are any: each movie goes
  // unless a holder still shares it. UI thread.
  static void End();

  // The main movie that receives every preview as a referenced library
  // (null: none yet, previews are loaded but offered to no one) and the
  // loader placed as "machine_status_svc" into each preview's
  // package.preload (null: none). UI thread; set by the application once
  // its main movie is loaded.
  void SetHost(nuvex::Movie* mainMovie, lua_CFunction machineStatusLoader);

  // The preview loaded from "\Windows\" + path in the system's locale; null
  // when it does not load (tried again at the next request).
  std::shared_ptr<nuvex::Movie> Get(const std::u16string& path);

 private:
  PreviewMovies() = default;

  nuvex::Movie* m_mainMovie = nullptr;
  lua_CFunction m_machineStatusLoader = nullptr;
  std::map<std::u16string, std::shared_ptr<nuvex::Movie>> m_loaded;
};

}  // namespace Zeq::Services::Launcher
