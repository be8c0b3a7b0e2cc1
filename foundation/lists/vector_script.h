// How an engine size reaches a Lua listener: as a Vector3F script object
// that the script does not own, valid during the call.
#pragma once

#include "foundation/lua/lua_arguments.h"
#include "platform/nuvex/vector3f.h"

namespace nuvex {

inline void PushToLua(LuaCallContext& context, const Vector3F* vector) {
  zentrix::PushToLua(context, zentrix::SwigScriptObject{Vector3F::s_pvSwigType, const_cast<Vector3F*>(vector), false});
}

}  // namespace nuvex
