// io.open, io.lines, io.input and io.output on the phone's paths.
#pragma once

#include "lua.hpp"

namespace nuvex {

// Replaces the four functions of the state's io library, which open any host
// file, with ones that take device paths through the path mapper and keep
// Lua's answers: io.open gives nil, message and error number; the others
// raise "bad argument #1 to '<function>' (<name>: <reason>)".
void InstallDeviceIo(lua_State* L);

}  // namespace nuvex
