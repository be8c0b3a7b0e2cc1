// A real Lua state with the standard libraries and an empty call context,
// closed after the test unless the test closed it already. LuaScript is the
// state alone, for fixtures that stand on another fixture.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/lua/lua_function.h"
#include "foundation/lua/lua_object_table.h"
#include "platform/lua/call_context.h"

namespace velora::testing {

class LuaScript {
 public:
  LuaScript() : L(lua_extras::NewState()) { luaL_openlibs(L); }
  ~LuaScript() { Close(); }
  LuaScript(const LuaScript&) = delete;
  LuaScript& operator=(const LuaScript&) = delete;

  void Close() {
    if (L != nullptr) lua_close(L);
    L = nullptr;
  }

  // Runs a chunk and reports Lua's message should it fail.
  void Run(const std::string& code) {
    if (luaL_dostring(L, code.c_str()) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
      lua_pop(L, 1);
    }
  }

  // The error text of a chunk that must fail.
  std::string Failure(const std::string& code) {
    if (luaL_dostring(L, code.c_str()) == 0) return "<no error>";
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<" + std::string(luaL_typename(L, -1)) + ">";
    lua_pop(L, 1);
    return text;
  }

  // The value of a Lua expression, converted by tostring.
  std::string Eval(const std::string& expression) {
    Run("__eval = tostring(" + expression + ")");
    lua_getglobal(L, "__eval");
    std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
  }

  LuaFunction Global(const char* name) {
    lua_getglobal(L, name);
    LuaFunction handle(L, -1);
    lua_pop(L, 1);
    return handle;
  }

  // The entries of the object table; 0 when it does not exist.
  int ObjectTableEntries() {
    lua_getfield(L, LUA_REGISTRYINDEX, LuaObjectTable::kRegistryKey);
    int entries = 0;
    if (lua_istable(L, -1)) {
      for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) ++entries;
    }
    lua_pop(L, 1);
    return entries;
  }

  LuaCallContext& Context() { return *lua_getawesomedata(L); }

  lua_State* L;
};

class LuaStateTest : public ::testing::Test, public LuaScript {
 protected:
  // The chunk runner, not the test's own Run.
  using LuaScript::Run;
};

}  // namespace velora::testing
