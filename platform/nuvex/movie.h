// A movie: a packed movie file loaded into a scene (a root group holding the
// docks that the manifest names), libraries of characters, locale strings and
// one Lua state running the movie's scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lua.hpp"
#include "platform/ce/types.h"
#include "platform/nuvex/asset.h"
#include "platform/nuvex/library.h"
#include "platform/nuvex/library_manager.h"
#include "platform/nuvex/locale.h"
#include "platform/nuvex/scene_publisher.h"
#include "platform/nuvex/script_state.h"
#include "platform/nuvex/stage.h"

struct swig_type_info;

namespace nuvex {

class Movie {
 public:
  Movie();
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  void Initialize(HWND window);
  HWND GetWindow() const;

  // Reads the movie file at the CE path and loads it in the named locale
  // (ASCII case does not matter). False, leaving the movie unloaded so that it
  // can be loaded again, when the engine is not initialised, the file cannot
  // be read or is not a well-formed movie, its manifest is invalid or names a
  // script the file lacks, or the manifest has no such locale. False too for a
  // movie already loaded. Once the state is made the script-state event is
  // fired and the main script runs; a failing main script is traced, the load
  // still succeeds. `isReference` marks a movie loaded for its libraries; any
  // other movie publishes its scene once loaded, and takes the publication
  // down when destroyed (see ScenePublisher).
  bool Load(std::u16string_view path, std::u16string_view localeName, bool isReference);
  bool IsLoaded() const;
  bool IsReference() const;
  // The CE path as given to Load.
  const std::u16string& GetPath() const;
  const Locale& GetLocale() const;

  ScriptStateEvent& OnScriptState();
  // Null before Load.
  lua_State* GetLuaState() const;
  const std::shared_ptr<ScriptState>& GetScriptState() const;

  // The movie's first library; null when it has none.
  Library* GetLibrary() const;
  // The movie's own library of that name, or null.
  Library* GetLibrary(std::u16string_view name) const;
  LibraryManager& GetLibraryManager();

  // Its children are the docks, bottom to top.
  Asset& GetRoot();
  const Asset& GetRoot() const;

  // One frame: unless rendering is off, the stage is not initialised or the
  // movie is not loaded (then nothing happens and the answer is false), counts
  // the frame, notes the context's viewport and updates every asset of the
  // scene in order (see Asset::Update and Component). Answers whether the
  // frame was wanted: update is forced, scripts have frames requested (each
  // wanted frame uses one), or the scene changed since the previous frame -
  // including changes made by this frame's update. The program draws frames
  // until one answers false. A main movie publishes its scene after the last
  // frame of a burst, and during a burst every kScenePublishInterval ms.
  bool UpdateAndRender(GLESStage& stage, RenderContext& context);
  // The program stopped drawing frames, perhaps before one answered false (a
  // hidden window skips them): the published scene catches up with the last
  // frame drawn.
  void EndBurst();
  // The scene changed in a way the engine cannot see: the next frame is wanted.
  void UpdateReset();
  // The scene changed since the last frame.
  bool IsSceneChanged() const;
  void EnableRender(bool enable);
  void ForceUpdateEnable(bool enable);
  uint64_t GetFrameCount() const;
  // The viewport of the last frame.
  const Viewport& GetViewport() const;

  // Input goes to the clips of the visible components, top-most first (the
  // last dock before the first, within a group the last attached first, a
  // component's children before it), until a handler takes it. Each answers
  // whether one did.
  bool ProcessKeyEvent(int type, int code, bool repeated);
  bool ProcessMouseEvent(uint32_t message, int x, int y);
  bool ProcessSwipeCompleteEvent(int code, int x, int y);

  // Whether the movie exists now; a script may name one that went.
  static bool IsAlive(const Movie* movie);

  // Filled by the binding module that declares the class for scripts.
  static swig_type_info* s_pvSwigType;

 private:
  bool Deliver(const char* handler, const std::function<int(lua_State*)>& pushArguments);

  HWND window_ = nullptr;
  std::u16string path_;
  bool isReference_ = false;
  Locale locale_;
  bool renderEnabled_ = true;
  bool updateForced_ = false;
  bool sceneChanged_ = false;
  uint64_t frameCount_ = 0;
  Viewport viewport_;
  // UpdateAndRender's snapshot of the scene and the script states it asks for
  // frames, empty between frames; members so that a frame allocates nothing
  // once the scene has settled.
  std::vector<Asset::Handle> frameScene_;
  std::vector<std::shared_ptr<ScriptState>> frameStates_;
  std::shared_ptr<ScriptStateEvent> onScriptState_;
  std::shared_ptr<ScriptState> state_;
  std::vector<std::unique_ptr<Library>> libraries_;
  LibraryManager libraryManager_;
  ScenePublisher scenePublisher_;
  // Destroyed first (members go in reverse order), while the flags that their
  // departure touches still exist.
  Group root_;
  std::vector<std::unique_ptr<Group>> docks_;
};

}  // namespace nuvex
