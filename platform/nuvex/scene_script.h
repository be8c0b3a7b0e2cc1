// The engine's scene for scripts, as script objects of the classes that a
// binding module declares (Movie, Group, Component):
//   nuvex.GetMovie()           the movie whose state runs the script (nil once it went)
//   nuvex.GetMovie(asset)      the movie whose scene holds the component or group (nil when none)
//   nuvex.FindGroup(movie, name)  the movie's first group of that name (its docks), or nil
//   nuvex.GetComponent(clip)   the component of a clip table
// Every object is a reference: the engine owns it, and an object that went is
// refused as an argument.
#pragma once

#include "lua.hpp"

namespace nuvex {

// Upvalue 1: the ScriptState, as light userdata.
int GetMovieFunction(lua_State* L);
int FindGroupFunction(lua_State* L);
int GetComponentFunction(lua_State* L);

}  // namespace nuvex
