// The script module "google_suggestion_svc": the search box's suggestion
// list object and its lists of strings.
#pragma once

struct lua_State;

int luaopen_google_suggestion_svc(lua_State* L);
