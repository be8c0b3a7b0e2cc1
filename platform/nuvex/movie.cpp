/*
 * Loads a movie by reading the package file and checking its manifest, then builds the locale,
 * libraries and docks before it makes the script state live and runs the main script. Every check
 * in Load runs before any member changes, so a failed load leaves the movie as it was. Each movie
 * registers itself in LiveObjects for its lifetime, so a script's pointer can be tested with
 * IsAlive.
 */
#include "platform/nuvex/movie.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/ce/text.h"
#include "platform/nuvex/device_file.h"
#include "platform/nuvex/engine.h"
#include "platform/nuvex/live_objects.h"
#include "platform/nuvex/movie_manifest.h"
#include "platform/nuvex/movie_package.h"

namespace nuvex {
namespace {

// The movie file's entries by name.
std::optional<std::map<std::string, std::string>> ReadPackage(std::u16string_view path) {
  const auto bytes = ReadDeviceFile(path);
  if (!bytes) return std::nullopt;
  auto entries = DecodeMoviePackage(*bytes);
  if (!entries) return std::nullopt;
  std::map<std::string, std::string> files;
  // When two entries share a name the first one stays, because emplace does not replace a name
  // already present.
  for (auto& entry : *entries) files.emplace(std::move(entry.name), std::move(entry.data));
  return files;
}

}  // namespace

Movie::Movie()
    : onScriptState_(std::make_shared<ScriptStateEvent>()), libraryManager_(*this), root_(std::u16string(), *this) {
  // Registered in the constructor and removed first thing in the destructor, so IsAlive answers
  // true while the object exists.
  LiveObjects<Movie>::Add(this);
}

bool Movie::IsAlive(const Movie* movie) { return LiveObjects<Movie>::Contains(movie); }

swig_type_info* Movie::s_pvSwigType = nullptr;

// The state may outlive the movie (clips shown elsewhere keep it): its
// scripts find no movie from now on.
Movie::~Movie() {
  LiveObjects<Movie>::Remove(this);
  if (state_) state_->SetMovie(nullptr);
}

void Movie::Initialize(HWND window) { window_ = window; }

HWND Movie::GetWindow() const { return window_; }

bool Movie::Load(std::u16string_view path, std::u16string_view localeName, bool isReference) {
  // A loaded movie is refused rather than reloaded; IsLoaded becomes true only when state_ is set
  // near the end of a successful load.
  if (!IsEngineInitialized() || IsLoaded()) return false;
  const auto files = ReadPackage(path);
  if (!files) return false;
  const auto manifestEntry = files->find(kMovieManifestName);
  if (manifestEntry == files->end()) return false;
  std::string error;
  const auto manifest = ParseMovieManifest(manifestEntry->second, error);
  if (!manifest) return false;
  // The requested name is ASCII-folded before the lookup, so a request that differs only in case
  // matches a folded key.
  const auto strings = manifest->locales.find(ce::FoldAscii(localeName));
  if (strings == manifest->locales.end()) return false;
  const auto scripts = manifest->Scripts();
  // Every script the manifest names must be in the package, which is what keeps the later
  // files->at calls from throwing.
  if (!std::all_of(
          scripts.begin(), scripts.end(), [&files](const std::string& script) { return files->contains(script); })) {
    return false;
  }
  auto state = ScriptState::Create(onScriptState_);
  if (!state) return false;

  // From here on the load only commits; nothing below returns false.
  path_ = path;
  isReference_ = isReference;
  locale_ = Locale(strings->first, strings->second);
  for (const auto& entry : manifest->libraries) {
    std::vector<std::string> sources;
    // Each character's script source is collected in manifest order and handed to its library.
    for (const auto& character : entry.characters) sources.push_back(files->at(character.script));
    libraries_.push_back(std::make_unique<Library>(*this, entry, sources));
  }
  for (const auto& name : manifest->docks) {
    docks_.push_back(std::make_unique<Group>(name, *this));
    // Docks are attached to the root in manifest order, which makes the first one bottom-most.
    root_.Attach(*docks_.back());
  }
  state_ = std::move(state);
  // The state is told its movie before it is announced and before the main script runs.
  state_->SetMovie(this);
  state_->Announce();
  // With no main script, or when its chunk fails to load, nothing runs, yet the load still
  // succeeds.
  if (!manifest->mainScript.empty() && state_->LoadChunk(files->at(manifest->mainScript), "@" + manifest->mainScript)) {
    state_->Call(0, 0);
  }
  scenePublisher_.AfterLoad(*this);
  return true;
}

bool Movie::IsLoaded() const { return state_ != nullptr; }

bool Movie::IsReference() const { return isReference_; }

const std::u16string& Movie::GetPath() const { return path_; }

const Locale& Movie::GetLocale() const { return locale_; }

ScriptStateEvent& Movie::OnScriptState() { return *onScriptState_; }

lua_State* Movie::GetLuaState() const { return state_ ? state_->GetLuaState() : nullptr; }

const std::shared_ptr<ScriptState>& Movie::GetScriptState() const { return state_; }

Library* Movie::GetLibrary() const { return libraries_.empty() ? nullptr : libraries_.front().get(); }

Library* Movie::GetLibrary(std::u16string_view name) const {
  for (const auto& library : libraries_) {
    // An exact comparison: when two libraries share a name, the first one wins.
    if (library->GetName() == name) return library.get();
  }
  return nullptr;
}

LibraryManager& Movie::GetLibraryManager() { return libraryManager_; }

Asset& Movie::GetRoot() { return root_; }

const Asset& Movie::GetRoot() const { return root_; }

}  // namespace nuvex
