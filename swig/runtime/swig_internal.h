// Shared by the runtime's sources only.
#pragma once

#include "swig/runtime/swig_runtime.h"

namespace velora::swig::detail {

// The script object at the index, or null for anything else. Lua 5.1 cannot
// tell whose userdata it holds; the size is what tells ours from a foreign
// one, whose first word is no type record.
nuvex::SwigObject* ToSwigObject(lua_State* L, int index);

// The runtime's metatable handlers.
int Index(lua_State* L);
int NewIndex(lua_State* L);
int Collect(lua_State* L);
int Equals(lua_State* L);
// The global helpers every module installs.
int TypeName(lua_State* L);
int Disown(lua_State* L);

}  // namespace velora::swig::detail
