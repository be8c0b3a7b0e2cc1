// os.remove, os.rename, dofile and loadfile on the phone's paths.
#pragma once

#include "lua.hpp"

namespace nuvex {

// Replaces the four functions, which take host file names, with ones that
// take device paths through the path mapper and keep Lua's answers: nil,
// message and error number from os.remove and os.rename; nil and message from
// loadfile; an error from dofile. dofile and loadfile need a name: there is no
// standard input for a movie to read a chunk from. They load text chunks only
// (text_chunks.h).
void InstallDeviceFileFunctions(lua_State* L);

}  // namespace nuvex
