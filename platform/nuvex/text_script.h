// The engine's text elements for scripts: nuvex.NewText(clip, font) makes a
// text element in the clip's component and answers it as a GLESText script
// object that the component owns (it goes with the clip). `font` is a table
// of the element's settings, each optional:
//   name, style         the two font strings ("" when left out)
//   size                the line height in pixels (0)
//   bold, italic, underline, strikeout   the style flags (false)
//   width               the layout width the text wraps within (0)
// A field of another type, or a size or width out of range, is an error.
#pragma once

#include "lua.hpp"

namespace nuvex {

int NewTextFunction(lua_State* L);

}  // namespace nuvex
