/*
 * Builds the nested tables described in xml_lua_table.h by a depth-first walk. An element's table
 * is filled while it sits on the stack, its children are converted into it, and Store files it
 * under the element's name in the table below, as a single entry or as a list member.
 */
#include "foundation/xml/xml_lua_table.h"

#include "foundation/lua/lua_values.h"

namespace zentrix {

namespace {

constexpr char kValueKey[] = "_value";
constexpr char kAttributesKey[] = "_attribs";
constexpr char kCountKey[] = "_count";

// Compared as UTF-16 names, matching the three keys above.
bool IsReservedName(const Velora::string& name) {
  return name == u"_value" || name == u"_attribs" || name == u"_count";
}

void SetStringField(lua_State* L, int table, const char* key, const Velora::string& value) {
  lua_pushstring(L, key);
  PushString(L, value);
  lua_rawset(L, table);
}

void SetCount(lua_State* L, int list, int32_t count) {
  lua_pushstring(L, kCountKey);
  PushInteger(L, count);
  lua_rawset(L, list);
}

// A list's "_count", or nothing: only a number makes a table a list.
bool ListCount(lua_State* L, int table, int32_t& count) {
  lua_pushstring(L, kCountKey);
  lua_rawget(L, table);
  const bool isList = lua_type(L, -1) == LUA_TNUMBER;
  if (isList) count = ToInt32(L, -1);
  lua_pop(L, 1);
  return isList;
}

// parent[key] := the table at `element`, or added to the list held there.
void Store(lua_State* L, int parent, int key, int element) {
  lua_pushvalue(L, key);
  lua_rawget(L, parent);
  const int existing = lua_gettop(L);
  int32_t count = 0;
  // No entry, or one that is not a table, is simply overwritten.
  if (!lua_istable(L, existing)) {
    lua_pushvalue(L, key);
    lua_pushvalue(L, element);
    lua_rawset(L, parent);
  } else if (ListCount(L, existing, count)) {
    SetCount(L, existing, count + 1);
    lua_pushvalue(L, element);
    lua_rawseti(L, existing, count + 1);
  } else {
    // Second element of a name: the table already there becomes [1] of a new list and this one
    // [2].
    lua_newtable(L);
    const int list = lua_gettop(L);
    SetCount(L, list, 2);
    lua_pushvalue(L, existing);
    lua_rawseti(L, list, 1);
    lua_pushvalue(L, element);
    lua_rawseti(L, list, 2);
    lua_pushvalue(L, key);
    lua_pushvalue(L, list);
    lua_rawset(L, parent);
  }
  // Drops the looked-up entry and any new list, leaving only the caller's slots.
  lua_settop(L, existing - 1);
}

}  // namespace

void XmlElementToLuaTable(lua_State* L, const XmlNode& element) {
  // Recursion and stack use are bounded by the document's nesting limit.
  luaL_checkstack(L, 8, "XML nesting");
  const int parent = lua_gettop(L);
  lua_newtable(L);
  const int table = lua_gettop(L);
  SetStringField(L, table, kValueKey, element.GetValue());
  const auto attributes = element.GetAttributes();
  if (!attributes.empty()) {
    lua_pushstring(L, kAttributesKey);
    lua_newtable(L);
    for (const auto& attribute : attributes) {
      PushString(L, attribute.name);
      PushString(L, attribute.value);
      lua_rawset(L, -3);
    }
    lua_rawset(L, table);
  }
  // Text and other non-element children are skipped; a child converted here finds this table on
  // top and is stored into it.
  for (XmlNode child = element.GetChild(); child.IsValid(); child = child.GetNextSibling()) {
    if (child.IsElement() && !IsReservedName(child.GetName())) XmlElementToLuaTable(L, child);
  }
  PushString(L, element.GetName());
  Store(L, parent, lua_gettop(L), table);
  lua_settop(L, parent);
}

}  // namespace zentrix
