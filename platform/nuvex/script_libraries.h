// The standard libraries as a movie's scripts get them.
#pragma once

#include "lua.hpp"

namespace nuvex {

// Opens Lua's standard libraries without what reaches past the phone: nothing
// runs a host command, loads native code, ends or reconfigures the shell's
// process, or touches a host file outside the device root. The functions that
// take a file name take the phone's paths; require finds only the modules the
// program preloads; chunks load from text only.
void OpenScriptLibraries(lua_State* L);

}  // namespace nuvex
