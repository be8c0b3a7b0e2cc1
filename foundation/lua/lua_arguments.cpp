/*
 * Out-of-line PushToLua overloads: text crosses as UTF-8, a function handle goes through Push, and
 * a script object goes through the engine unchanged.
 */
#include "foundation/lua/lua_arguments.h"

#include <string_view>

#include "foundation/lua/lua_call.h"

namespace zentrix {

void PushToLua(LuaCallContext& context, const Velora::string& text) { PushString(context.state, text); }

void PushToLua(LuaCallContext& context, const char16_t* text) {
  // A string view cannot be made from a null pointer, so null crosses as nil.
  if (text == nullptr) {
    lua_pushnil(context.state);
    return;
  }
  PushString(context.state, std::u16string_view(text));
}

void PushToLua(LuaCallContext& context, const LuaFunction& value) { Push(context, value); }

void PushToLua(LuaCallContext& context, const SwigScriptObject& object) { PushScriptObject(context.state, object); }

}  // namespace zentrix
