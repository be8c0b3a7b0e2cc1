// The script module "url": the classes with which scripts name a place,
// "URL" and "WebURL", each made from a text and written back with ToString.
// Opened into a movie's global table before the core module, whose
// functions take these objects.
#pragma once

#include "lua.hpp"

int luaopen_url(lua_State* L);
