// Scripts ask for a whole XML file as nested Lua tables. An element E becomes
// P[name of E] = {_value = its first text, _attribs = {name = value, ...},
// <child name> = <child table>, ...} in the table P that holds it; a second
// element of one name turns the entry into a list {_count = n, [1] = ...,
// [n] = ...}. Every value stays a string.
#pragma once

#include "foundation/xml/xml_node.h"
#include "lua.hpp"

namespace zentrix {

// Converts the element into the table on top of L's stack and leaves the
// stack as it was. The table is written raw: its metatable plays no part.
// Child elements named "_value", "_attribs" or "_count" are left out, so
// that they can neither hide the element's own entries nor make it pass for
// a list. An entry of the element's name that is not a table is replaced.
void XmlElementToLuaTable(lua_State* L, const XmlNode& element);

}  // namespace zentrix
