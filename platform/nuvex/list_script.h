// The engine's list for scripts: nuvex.NewList(clip, rows) makes a list of
// `rows` rows in the clip's component and answers it as a ListControl
// script object that the component owns (it goes with the clip).
#pragma once

#include "lua.hpp"

namespace nuvex {

int NewListFunction(lua_State* L);

}  // namespace nuvex
