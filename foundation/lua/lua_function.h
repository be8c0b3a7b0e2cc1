// A native handle on a Lua value (a function, or any value a script passes
// as a listener's context). Handles on one value share its record in the
// Lua object table; copying one only links it into the record's list.
#pragma once

#include "foundation/lua/lua_object_table.h"
#include "lua.hpp"

class LuaFunction : private LuaHandleLink {
 public:
  // An empty handle.
  LuaFunction() noexcept = default;
  // A handle on the record's value; empty for null.
  explicit LuaFunction(LuaObjectRecord* record) noexcept;
  // A handle on the value at that stack index; empty for nil.
  LuaFunction(lua_State* L, int index);
  LuaFunction(const LuaFunction& other) noexcept;
  LuaFunction& operator=(const LuaFunction& other) noexcept;
  ~LuaFunction();

  // Lets go of the value; the handle is empty afterwards.
  void Release() noexcept;

  bool IsEmpty() const { return record_ == nullptr; }
  // Empty handles and released values are not alive.
  bool IsAlive() const { return record_ != nullptr && record_->type != -1; }
  LuaObjectRecord* GetRecord() const { return record_; }
  // The main state of the value; null when the handle is not alive.
  lua_State* GetState() const { return record_ != nullptr ? record_->state : nullptr; }
  // The value's Lua type; LUA_TNONE when the handle is not alive.
  int GetType() const { return IsAlive() ? record_->type : LUA_TNONE; }

  // Pushes the value onto its own main state; nothing (false) when the handle
  // is not alive.
  bool Push() const;
  // Pushes the value onto L, which may be the value's main state or any of
  // its coroutines; nothing (false) for another state or a dead handle.
  bool Push(lua_State* L) const;

 private:
  friend class LuaObjectTable;

  void Join(LuaObjectRecord* record) noexcept;

  LuaObjectRecord* record_ = nullptr;
};
