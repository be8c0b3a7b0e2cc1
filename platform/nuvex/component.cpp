/*
 * Binds components to Lua clip tables. Each ComponentClip holds a registry reference to a fresh
 * table in its script state, and a weak-keyed registry table maps every live clip table back to
 * its component, so that FromClipTable can resolve a table a script passes in.
 * SetComponentClipCharacter builds the clip, records that mapping, runs the character's chunk with
 * the table and marks the clip not ready. The next Update then calls OnReady and fires
 * OnScriptReady once, and every Update calls OnUpdate. Because handlers and listeners may destroy
 * the component, Update checks its handle after each such call.
 */
#include "platform/nuvex/component.h"

#include <utility>

#include "platform/nuvex/library.h"
#include "platform/nuvex/library_manager.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/script_state.h"

namespace nuvex {
namespace {

// Registry table of the clip state: clip table -> its component (light
// userdata), with weak keys so that the table never keeps a clip alive.
constexpr char kClipComponents[] = "nuvex_clip_components";

// Leaves the registry table on the stack, creating it on first use. The metatable's __mode "k"
// makes its keys weak, and the pushvalue keeps one copy on the stack while the other is stored.
void PushClipComponents(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kClipComponents);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushstring(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kClipComponents);
}

// Sets the entry for the clip's table, or clears it for a null component, and leaves the stack as
// it found it. rawset skips any metamethods.
void NoteClipComponent(const ComponentClip& clip, Component* component) {
  lua_State* L = clip.GetLuaState();
  PushClipComponents(L);
  clip.PushTable();
  if (component == nullptr) {
    lua_pushnil(L);
  } else {
    lua_pushlightuserdata(L, component);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace

ComponentClip::ComponentClip(std::shared_ptr<ScriptState> state, std::u16string libraryName,
                             std::u16string characterName)
    : state_(std::move(state)), libraryName_(std::move(libraryName)), characterName_(std::move(characterName)) {
  lua_State* L = state_->GetLuaState();
  lua_newtable(L);
  // The table lives only through this registry reference; PushTable fetches it by tableRef_.
  tableRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

ComponentClip::~ComponentClip() {
  // The mapping is cleared first, while the reference still keeps the table reachable; then the
  // reference is released.
  NoteClipComponent(*this, nullptr);
  luaL_unref(state_->GetLuaState(), LUA_REGISTRYINDEX, tableRef_);
}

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
  // After the lookup the stack holds the table, then the handler; lua_insert moves the handler
  // below the table so that the table becomes the first argument.
  lua_insert(L, -2);
  const int count = pushArguments(L);
  // The clip table plus the pushed arguments go in, and one result comes back; a failed call
  // answers false.
  if (!state->Call(1 + count, 1)) return false;
  // Any result other than nil or false counts as taken.
  const bool taken = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return taken;
}

swig_type_info* Component::s_pvSwigType = nullptr;

Component::Component() : Asset(std::u16string(), nullptr) {}

Component::~Component() = default;

bool Component::SetComponentClipCharacter(const Character* character) {
  if (character == nullptr) return false;
  const Library& library = character->GetLibrary();
  std::shared_ptr<ScriptState> state = library.GetMovie().GetScriptState();
  if (!state) return false;
  // The old clip's script assets go before the old clip itself.
  scriptAssets_.clear();
  // Assigning destroys the previous clip, whose destructor clears its own mapping entry.
  clip_ = std::make_unique<ComponentClip>(state, library.GetName(), character->GetName());
  NoteClipComponent(*clip_, this);
  // OnReady for the new clip waits for the next Update.
  clipReady_ = false;
  if (Movie* movie = GetMovie()) movie->UpdateReset();
  // Lua takes the "@" prefix to mean a file name in its messages. A chunk that fails to load
  // leaves the clip without handlers, yet the method still answers true.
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

void Component::AdoptScriptAsset(std::unique_ptr<Asset> asset) {
  Attach(*asset);
  scriptAssets_.push_back(std::move(asset));
}

Component* Component::FromClipTable(lua_State* L, int index) {
  if (!lua_istable(L, index)) return nullptr;
  // The index is made absolute because the pushes below would shift a relative one; for example,
  // with three values on the stack, -1 becomes 3.
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  PushClipComponents(L);
  lua_pushvalue(L, index);
  lua_rawget(L, -2);
  // A table with no entry yields nil, for which lua_touserdata gives null.
  auto* component = static_cast<Component*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  return component;
}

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
  // Checked after every call that can run a script or listeners; once *self is null, the method
  // returns without touching any member.
  const Handle self = GetHandle();
  if (clip_ && !clipReady_) {
    // This is set before the call, so a re-entrant Update does not run OnReady again for the same
    // clip.
    clipReady_ = true;
    clip_->CallHandler("OnReady", [](lua_State*) { return 0; });
    if (*self == nullptr) return;
    onScriptReady_.Fire();
    if (*self == nullptr) return;
  }
  Asset::Update(frame);
  if (*self == nullptr || !clip_) return;
  // OnUpdate receives the frame number as its second argument, after the clip table.
  clip_->CallHandler("OnUpdate", [frame](lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(frame));
    return 1;
  });
}

}  // namespace nuvex
