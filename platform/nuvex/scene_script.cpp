/*
 * Implements the Lua functions that hand scripts the movie, groups and components. ObjectOf turns
 * a script argument back into an engine pointer by checking its userdata size, its exact SWIG type
 * tag and whether the object is still alive. Each function pushes its result through
 * SwigPushNewObject_nuvex.
 */
#include "platform/nuvex/scene_script.h"

#include <string>

#include "platform/ce/text.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/script_state.h"
#include "platform/nuvex/swig_object.h"

namespace nuvex {
namespace {

// Overloads so that ObjectOf<T> reaches Movie::IsAlive or Asset::IsAlive by the pointer type it
// holds.
bool IsAlive(const Movie* movie) { return Movie::IsAlive(movie); }
bool IsAlive(const Asset* asset) { return Asset::IsAlive(asset); }

// The object behind a script object of exactly that class; null for anything
// else, for an object that went, and for every object while no module has
// declared the class.
template <class T>
T* ObjectOf(lua_State* L, int index) {
  if (T::s_pvSwigType == nullptr || lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(SwigObject)) {
    return nullptr;
  }
  const auto* object = static_cast<const SwigObject*>(lua_touserdata(L, index));
  // The tag must equal T's own; any other tag, even that of a related class, is refused rather
  // than converted.
  if (object->type != T::s_pvSwigType) return nullptr;
  T* found = static_cast<T*>(object->pointer);
  return IsAlive(found) ? found : nullptr;
}

Asset* AssetOf(lua_State* L, int index) {
  // Tried in this order; the first class whose tag matches wins.
  if (Component* component = ObjectOf<Component>(L, index)) return component;
  if (ListControl* list = ObjectOf<ListControl>(L, index)) return list;
  return ObjectOf<Group>(L, index);
}

void PushMovie(lua_State* L, Movie* movie) { SwigPushNewObject_nuvex(L, movie, Movie::s_pvSwigType, 0); }

}  // namespace

int GetMovieFunction(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    const auto* state = static_cast<const ScriptState*>(lua_touserdata(L, lua_upvalueindex(1)));
    PushMovie(L, state->GetMovie());
    return 1;
  }
  Asset* asset = AssetOf(L, 1);
  if (asset == nullptr) return luaL_argerror(L, 1, "a component or group");
  PushMovie(L, asset->GetMovie());
  return 1;
}

int FindGroupFunction(lua_State* L) {
  Movie* movie = ObjectOf<Movie>(L, 1);
  if (movie == nullptr) return luaL_argerror(L, 1, "a movie");
  // luaL_checkstring raises a Lua error for an argument that is neither a string nor a number.
  const std::u16string name = ce::Utf8ToUtf16(luaL_checkstring(L, 2));
  // The root is nameless and no group a script may fill.
  Group* group = name.empty() ? nullptr : dynamic_cast<Group*>(movie->GetRoot().FindFirst(name));
  SwigPushNewObject_nuvex(L, group, Group::s_pvSwigType, 0);
  return 1;
}

int GetComponentFunction(lua_State* L) {
  Component* component = Component::FromClipTable(L, 1);
  if (component == nullptr) return luaL_argerror(L, 1, "a clip table");
  SwigPushNewObject_nuvex(L, component, Component::s_pvSwigType, 0);
  return 1;
}

}  // namespace nuvex
