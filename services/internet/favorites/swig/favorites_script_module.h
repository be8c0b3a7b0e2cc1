// The script module "favorites_svc": the browser's bookmarks as lists of
// web favourites for the engine's lists.
#pragma once

struct lua_State;

int luaopen_favorites_svc(lua_State* L);
