#include "platform/nuvex/component.h"

#include <utility>

#include "platform/nuvex/library.h"
#include "platform/nuvex/library_manager.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/script_state.h"

namespace nuvex {

ComponentClip::ComponentClip(std::shared_ptr<ScriptState> state, std::u16string libraryName,
                             std::u16string characterName)
    : state_(std::move(state)), libraryName_(std::move(libraryName)), characterName_(std::move(characterName)) {
  lua_State* L = state_->GetLuaState();
  lua_newtable(L);
  tableRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

ComponentClip::~ComponentClip() { luaL_unref(state_->GetLuaState(), LUA_REGISTRYINDEX, tableRef_); }

lua_State* ComponentClip::GetLuaState() const { return state_->GetLuaState(); }

const std::shared_ptr<ScriptState>& ComponentClip::GetScriptState() const { return state_; }

void ComponentClip::PushTable() const { lua_rawgeti(state_->GetLuaState(), LUA_REGISTRYINDEX, tableRef_); }

const std::u16string& ComponentClip::GetLibraryName() const { return libraryName_; }

const std::u16string& ComponentClip::GetCharacterName() const { return characterName_; }

bool ComponentClip::CallHandler(const char* name, const std::function<int(lua_State*)>& pushArguments) const {
  // Only locals from here on: the handler may destroy this clip.
  const std::shared_ptr<ScriptState> state = state_;
  lua_State* L = state->GetLuaState();
  PushTable();
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    return false;
  }
  lua_insert(L, -2);
  const int count = pushArguments(L);
  if (!state->Call(1 + count, 1)) return false;
  const bool taken = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return taken;
}

Component::Component() : Asset(std::u16string(), nullptr) {}

Component::~Component() = default;

bool Component::SetComponentClipCharacter(const Character* character) {
  if (character == nullptr) return false;
  const Library& library = character->GetLibrary();
  std::shared_ptr<ScriptState> state = library.GetMovie().GetScriptState();
  if (!state) return false;
  clip_ = std::make_unique<ComponentClip>(state, library.GetName(), character->GetName());
  clipReady_ = false;
  if (Movie* movie = GetMovie()) movie->UpdateReset();
  if (state->LoadChunk(character->GetSource(), "@" + character->GetScriptName())) {
    clip_->PushTable();
    state->Call(1, 0);
  }
  return true;
}

bool Component::SetComponentClipCharacter(std::u16string_view libraryName, std::u16string_view characterName) {
  Movie* movie = GetMovie();
  if (movie == nullptr) return false;
  const Library* library = movie->GetLibraryManager().GetLibrary(libraryName);
  return library != nullptr && SetComponentClipCharacter(library->GetCharacter(characterName));
}

const ComponentClip* Component::GetComponentClip() const { return clip_.get(); }

bool Component::IsVisible() const { return visible_; }

void Component::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (Movie* movie = GetMovie()) movie->UpdateReset();
}

int32_t Component::GetOpacity() const { return opacity_; }

void Component::SetOpacity(int32_t opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  if (Movie* movie = GetMovie()) movie->UpdateReset();
}

bool Component::IsSmartComponent() const { return smart_; }

void Component::SetSmartComponent(bool smart) { smart_ = smart; }

Event<>& Component::OnScriptReady() { return onScriptReady_; }

void Component::Update(uint64_t frame) {
  const Handle self = GetHandle();
  if (clip_ && !clipReady_) {
    clipReady_ = true;
    clip_->CallHandler("OnReady", [](lua_State*) { return 0; });
    if (*self == nullptr) return;
    onScriptReady_.Fire();
    if (*self == nullptr) return;
  }
  Asset::Update(frame);
  if (*self == nullptr || !clip_) return;
  clip_->CallHandler("OnUpdate", [frame](lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(frame));
    return 1;
  });
}

}  // namespace nuvex
