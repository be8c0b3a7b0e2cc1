// How an event's arguments reach a Lua listener: one PushToLua overload per
// kind of native value, each through the boundary conversions. Binding code
// adds overloads for its own records beside their types (found by argument-
// dependent lookup); a type without one does not compile as an event
// argument for scripts, rather than turning into a boolean or a number.
#pragma once

#include <concepts>

#include "foundation/lua/lua_function.h"
#include "foundation/lua/lua_values.h"
#include "foundation/lua/script_object.h"
#include "foundation/strings/bstring.h"
#include "platform/lua/call_context.h"

namespace zentrix {

template <ScriptInteger T>
void PushToLua(LuaCallContext& context, T value) {
  PushInteger(context.state, value);
}

// Templates, so that no pointer or number sneaks in by conversion.
template <std::same_as<bool> T>
void PushToLua(LuaCallContext& context, T value) {
  lua_pushboolean(context.state, value ? 1 : 0);
}

template <std::floating_point T>
void PushToLua(LuaCallContext& context, T value) {
  PushFloat(context.state, static_cast<double>(value));
}

void PushToLua(LuaCallContext& context, const Velora::string& text);
// Nil for a null text.
void PushToLua(LuaCallContext& context, const char16_t* text);
// The held Lua value; nil for an empty or released handle.
void PushToLua(LuaCallContext& context, const LuaFunction& value);
// Pushed unchanged, owned or not, through the engine.
void PushToLua(LuaCallContext& context, const SwigScriptObject& object);

// A script-visible object, not owned by the script; nil for null. An object
// passed by value arrives here as the listener's own copy, valid during the
// call only.
template <std::derived_from<IGetScriptObject> T>
void PushToLua(LuaCallContext& context, T* object) {
  if (object == nullptr) {
    lua_pushnil(context.state);
    return;
  }
  SwigScriptObject script = object->GetScriptObject();
  script.own = false;
  PushScriptObject(context.state, script);
}

template <std::derived_from<IGetScriptObject> T>
void PushToLua(LuaCallContext& context, T& object) {
  PushToLua(context, &object);
}

}  // namespace zentrix
