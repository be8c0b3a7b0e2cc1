// The script class "GLESText" of the engine's text elements, declared alike
// by every module that takes one (nuvex.NewText makes them), and the guard
// of a function whose first argument is one: an element goes with the clip
// that made it while a script may keep it in a global, so a use after that
// is a Lua error rather than a read of freed memory.
#pragma once

#include "platform/nuvex/gles_text.h"
#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

inline void DeclareGLESText(velora::swig::Module& module) {
  module.Class<nuvex::GLESText>("GLESText", "nuvex::GLESText").Slot(&nuvex::GLESText::s_pvSwigType);
}

template <lua_CFunction Wrapper>
int OnLiveText(lua_State* L) {
  const nuvex::GLESText* text = velora::swig::ToObject<nuvex::GLESText>(L, 1);
  if (text != nullptr && !nuvex::Asset::IsAlive(text)) return luaL_error(L, "The text element has been destroyed");
  return Wrapper(L);
}

}  // namespace Velora::bindings
