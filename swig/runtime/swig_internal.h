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

// Converts `object` of type `from` to `type` through the process-wide casts.
bool Cast(swig_type_info* from, void* object, swig_type_info* type, void** pointer);

// Late bases (swig_records.h), linked per state.
// Notes the module's classes as open in the state, by script name.
void NoteOpenClasses(lua_State* L, const swig_module_info* module);
// Links those of the class whose base class is open in the state now.
void LinkLateBases(lua_State* L, const swig_lua_class* cls);
bool IsLateBaseLinked(lua_State* L, const swig_lua_late_base* late);
// Converts `object` of type `from` to `type` through a late base linked in the state.
bool ConvertThroughLateBase(lua_State* L, swig_type_info* from, void* object, swig_type_info* type, void** pointer);

}  // namespace velora::swig::detail
