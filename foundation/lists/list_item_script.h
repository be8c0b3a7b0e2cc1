// How a list row reaches a Lua listener: as an IListItem script object that
// the script does not own.
#pragma once

#include "foundation/lua/lua_arguments.h"
#include "platform/nuvex/list_item.h"

namespace nuvex {

// Nil for null. Found by argument-dependent lookup from the events' pushes.
inline void PushToLua(LuaCallContext& context, IListItem* item) {
  zentrix::PushToLua(context, zentrix::SwigScriptObject{IListItem::s_pvSwigType, item, false});
}

}  // namespace nuvex
