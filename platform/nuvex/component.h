// Components: the program's nodes in a movie's scene, each showing a clip of
// one character.
//
// Clips: SetComponentClipCharacter calls the character's script with a new,
// empty clip table as its one argument; the script fills the table with the
// handlers it wants (its own fields; metatables are not consulted). The engine
// calls them with the clip table first:
//   OnReady(clip)                      once, at the component's first update
//   OnUpdate(clip, frame)              at every update
//   OnKey(clip, type, code, repeated)  type 1 down, 2 up
//   OnMouse(clip, message, x, y)
//   OnSwipe(clip, code, x, y)
// An input handler that returns true takes the event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lua.hpp"
#include "platform/nuvex/asset.h"
#include "platform/nuvex/event.h"

struct swig_type_info;

namespace nuvex {

class Character;
class ScriptState;

class ComponentClip {
 public:
  ComponentClip(std::shared_ptr<ScriptState> state, std::u16string libraryName, std::u16string characterName);
  ~ComponentClip();
  ComponentClip(const ComponentClip&) = delete;
  ComponentClip& operator=(const ComponentClip&) = delete;

  // The state of the movie that holds the clip's character.
  lua_State* GetLuaState() const;
  const std::shared_ptr<ScriptState>& GetScriptState() const;
  void PushTable() const;
  const std::u16string& GetLibraryName() const;
  const std::u16string& GetCharacterName() const;

  // Calls the handler `name` with the clip table and what `pushArguments`
  // pushes (answering how many); true when it returned true. A missing
  // handler or a failing one answers false. The clip may be destroyed by the
  // handler itself.
  bool CallHandler(const char* name, const std::function<int(lua_State*)>& pushArguments) const;

 private:
  std::shared_ptr<ScriptState> state_;
  int tableRef_;
  std::u16string libraryName_;
  std::u16string characterName_;
};

class Component : public Asset {
 public:
  // Opacity is a 16.16 value from 0 (transparent) to 100 (opaque).
  static constexpr int32_t kOpaque = 100 << 16;

  Component();
  ~Component() override;

  // Replaces the clip by a new one of the character and runs the character's
  // script for it; false for a null character. A script that fails is traced
  // and leaves the clip with the handlers it set before failing.
  bool SetComponentClipCharacter(const Character* character);
  // The character found through the library manager of the component's movie;
  // false when the component is in no movie or the names match nothing.
  bool SetComponentClipCharacter(std::u16string_view libraryName, std::u16string_view characterName);
  // Null before a clip is set.
  const ComponentClip* GetComponentClip() const;

  // Changes of these properties are scene changes of the component's movie.
  bool IsVisible() const override;
  void SetVisible(bool visible);
  int32_t GetOpacity() const;
  void SetOpacity(int32_t opacity);
  bool IsSmartComponent() const;
  void SetSmartComponent(bool smart);

  // Fired once a new clip's OnReady has run, at the component's first update
  // after the clip was set.
  Event<>& OnScriptReady();

  // Attaches an asset that the clip's script made (a list); it is destroyed
  // with the clip, before the clip's state lets go.
  void AdoptScriptAsset(std::unique_ptr<Asset> asset);

  // The component whose clip table is at `index` of the clip's state; null
  // for any other value.
  static Component* FromClipTable(lua_State* L, int index);

  // Filled by the binding module that declares the class for scripts.
  static swig_type_info* s_pvSwigType;

 protected:
  void Update(uint64_t frame) override;

 private:
  std::unique_ptr<ComponentClip> clip_;
  // After the clip: destroyed before it.
  std::vector<std::unique_ptr<Asset>> scriptAssets_;
  bool clipReady_ = false;
  bool visible_ = true;
  int32_t opacity_ = kOpaque;
  bool smart_ = false;
  Event<> onScriptReady_;
};

}  // namespace nuvex
