// Native code's hold on Lua values. Every distinct value that native code
// keeps gets one record, a userdata stored in a table in the registry
// ("__zent_LuaObjectTable", value -> record), holding the value's registry
// reference and the list of handles (LuaFunction) that refer to it. However
// many handles hold a value, it costs one registry reference; the last handle
// to let go frees it.
#pragma once

#include <cstdint>

#include "lua.hpp"

// The links of a handle list. A record's anchor is one too: its next is the
// first handle, its previous the last (so appending costs nothing).
struct LuaHandleLink {
  LuaHandleLink* previous = nullptr;
  LuaHandleLink* next = nullptr;
};

struct LuaObjectRecord {
  lua_State* state;       // the main state the value lives in; null once released
  int32_t reference;      // the value's registry reference; -1 once released
  int32_t type;           // the value's Lua type when the record was made; -1 once released
  LuaHandleLink handles;  // the anchor of the handle list
};

class LuaObjectTable {
 public:
  static constexpr char kRegistryKey[] = "__zent_LuaObjectTable";

  // The record of the value at that stack index, made (with the table) when
  // needed; null for nil, NaN or an empty slot. Leaves the stack as it was.
  static LuaObjectRecord* FindOrCreate(lua_State* L, int index);

  // Lets go of the value once its last handle has gone: drops the table entry
  // and the registry reference. Nothing happens to a record already released
  // or detached from its closed state.
  static void Release(LuaObjectRecord* record) noexcept;

 private:
  // "__gc" of a record: the collector reaches a record only when it left the
  // table or when the state closes, and then every handle still on it must
  // become empty so that it never touches the closed state.
  static int Detach(lua_State* L);
};
