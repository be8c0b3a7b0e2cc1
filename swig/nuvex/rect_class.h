// The script class "RectF" of the engine's rectangle of fractions (texture
// coordinates), declared alike by every module that hands one to scripts:
// the read-only attributes left, top, right and bottom are script numbers of
// the 16.16 values.
#pragma once

#include <cstdint>

#include "foundation/lua/lua_values.h"
#include "platform/nuvex/rect.h"
#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

template <int32_t nuvex::RectF::*Field>
int RectField(lua_State* L) {
  const nuvex::RectF* rect = velora::swig::ToObject<nuvex::RectF>(L, 1);
  if (rect == nullptr) velora::swig::InvalidArgument(L, 1);
  lua_pushnumber(L, zentrix::RawFixedToLua(rect->*Field));
  return 1;
}

inline void DeclareRectF(velora::swig::Module& module) {
  module.Class<nuvex::RectF>("RectF", "nuvex::RectF")
      .Attribute("left", RectField<&nuvex::RectF::left>, SWIG_Lua_set_immutable)
      .Attribute("top", RectField<&nuvex::RectF::top>, SWIG_Lua_set_immutable)
      .Attribute("right", RectField<&nuvex::RectF::right>, SWIG_Lua_set_immutable)
      .Attribute("bottom", RectField<&nuvex::RectF::bottom>, SWIG_Lua_set_immutable);
}

}  // namespace Velora::bindings
