// The records every binding module is made of: type records shared by all
// modules and states of the process, class records, module records and
// constant entries. Names are UTF-8: they only ever meet Lua.
#pragma once

#include <cstdint>

#include "lua.hpp"

struct swig_type_info;

// Adjusts a pointer of a derived type to a base; null where none is needed.
using swig_converter_func = void* (*)(void*);

struct swig_cast_info {
  swig_type_info* type;  // the type that converts to the list's owner
  swig_converter_func converter;
  swig_cast_info* next;
  swig_cast_info* prev;
};

struct swig_lua_class;

struct swig_type_info {
  const char* name;      // mangled: "_p_Velora__SimpleCollectionTzentrix__XmlNode_t"
  const char* str;       // display: "Velora::Time *", alternatives after '|'
  void* dcast;           // always null
  swig_cast_info* cast;  // the types that convert to this one, itself included
  swig_lua_class* clientdata;
  int owndata;
};

struct swig_lua_method {
  const char* name;
  lua_CFunction method;
};

struct swig_lua_attribute {
  const char* name;
  lua_CFunction getmethod;
  lua_CFunction setmethod;
};

// A base that another module may declare, named by its script class. It is
// linked per Lua state: only when a class of that name exists in the state
// as the deriving class's module opens. Objects then convert to it and
// answer its members there.
struct swig_lua_late_base {
  const char* name;  // the base's script class
  swig_type_info* derived;
  swig_type_info* base;
  swig_converter_func converter;  // a derived pointer to the base
};

struct swig_lua_class {
  const char* name;
  swig_type_info** type;
  lua_CFunction constructor;
  void (*destructor)(void*);
  swig_lua_method* methods;              // ended by a null name
  swig_lua_attribute* attributes;        // ended by a null name
  swig_lua_class** bases;                // filled when the module opens; ended by null
  const char** base_names;               // display names; ended by null
  swig_type_info** swigTypeSlot;         // the native class's s_pvSwigType, or null
  const swig_lua_late_base* late_bases;  // ended by a null name
};

enum SwigConstKind : int32_t {
  SWIG_LUA_END = 0,
  SWIG_LUA_INT = 1,
  SWIG_LUA_FLOAT = 2,
  SWIG_LUA_STRING = 3,
  SWIG_LUA_POINTER = 4,
  SWIG_LUA_BINARY = 5,
  SWIG_LUA_CHAR = 6,
};

struct swig_lua_const_info {
  int32_t type;  // a SwigConstKind
  const char* name;
  int64_t lvalue;  // integer, character, or byte count of binary data
  double dvalue;
  const void* pvalue;  // string, pointer or bytes
  swig_type_info** ptype;
};

struct swig_lua_var_info {
  const char* name;
  lua_CFunction get;
  lua_CFunction set;
};

struct swig_module_info {
  swig_type_info** types;  // sorted by mangled name, filled at the first open
  size_t size;
  swig_module_info* next;  // circular list of the modules opened into a state
  swig_type_info** type_initial;
  swig_cast_info** cast_initial;
  void* clientdata;
  // What the open function installs besides the types.
  const char* name;
  const swig_lua_method* functions;      // ended by a null name
  const swig_lua_var_info* variables;    // ended by a null name
  const swig_lua_const_info* constants;  // ended by kind 0
  swig_lua_class* const* classes;        // the classes it declares; ended by null
  bool initialized;                      // the process-wide steps of the first open are done
};
