/*
 * Pushes the record onto the Lua stack as a script object, or pushes nil when it has no script
 * type.
 */
#include "foundation/lua/script_object.h"

#include "platform/nuvex/swig_object.h"

namespace zentrix {

void PushScriptObject(lua_State* L, const SwigScriptObject& object) {
  if (object.type == nullptr) {
    lua_pushnil(L);
    return;
  }
  SwigPushNewObject_nuvex(L, object.pointer, object.type, object.own ? 1 : 0);
}

}  // namespace zentrix
