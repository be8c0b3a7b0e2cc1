// The runtime every binding module shares: script objects for native
// objects, their conversion back, the class metatables and the opening of a
// module into a Lua state. Errors are raised as Lua errors with the texts
// scripts already match on.
#pragma once

#include "lua.hpp"
#include "platform/nuvex/swig_object.h"
#include "swig/runtime/swig_records.h"

// Registry key of the first module opened into a state.
inline constexpr char kSwigRuntimeKey[] = "swig_runtime_data_type_pointer3";
// Registry key of the table of class metatables by script name.
inline constexpr char kSwigClassTableKey[] = "SWIG";
// Registry key of the table of classes opened into a state: script name to type.
inline constexpr char kSwigOpenClassesKey[] = "velora.swig.open_classes";
// Registry key of the set of late bases linked in a state.
inline constexpr char kSwigLateBasesKey[] = "velora.swig.late_bases";

// Pushes a script object (nil for a null pointer, answering null).
nuvex::SwigObject* SWIG_Lua_NewPointerObj(lua_State* L, void* pointer, swig_type_info* type, int own,
                                          void (*destroy)(void*) = nullptr, void* destroyContext = nullptr);
// Pushes an object living inside the script object at index 1, pinning it.
nuvex::SwigObject* SWIG_Lua_NewDepPointerObj(lua_State* L, void* pointer, swig_type_info* type);
// Makes the object just pushed pin the script object at index 1 as well.
void SWIG_Lua_PinOwner(lua_State* L, nuvex::SwigObject* object);
// Hands the native object of the script object at `index` over to the
// object at index 1: one the script owned (by its class destructor) is no
// longer the script's, and its script object pins the one at index 1
// instead. False, changing nothing, for any other value.
bool SWIG_Lua_HandOver(lua_State* L, int index);
// 0 with the pointer (null for nil), -1 when the value does not convert.
int SWIG_Lua_ConvertPtr(lua_State* L, int index, void** pointer, swig_type_info* type);

// Pushes the class's metatable, made on first use.
void SWIG_Lua_get_class_metatable(lua_State* L, const swig_lua_class* classRecord);
// Gives the userdata on top of the stack its class metatable, if its type has a class.
int SWIG_Lua_install_metatable(lua_State* L);
// The setter of read-only attributes and variables.
int SWIG_Lua_set_immutable(lua_State* L);

swig_module_info* SWIG_Lua_GetModule(lua_State* L);
void SWIG_InitializeModule(lua_State* L, swig_module_info* module);
swig_type_info* SWIG_MangledTypeQueryModule(swig_module_info* start, swig_module_info* end, const char* name);
swig_type_info* SWIG_TypeQueryModule(swig_module_info* start, swig_module_info* end, const char* name);
void SWIG_TypeClientData(swig_type_info* type, swig_lua_class* classRecord);
void SWIG_Lua_InstallConstants(lua_State* L, const swig_lua_const_info* constants);
void SWIG_Lua_module_add_variable(lua_State* L, const char* name, lua_CFunction getter, lua_CFunction setter);

// The open function of a module: installs it into L's global table.
int SWIG_Lua_OpenModule(lua_State* L, swig_module_info* module);
