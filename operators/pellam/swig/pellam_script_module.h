// The script module "pellam_svc": the Pellam edition's settings
// ("PellamStatus" and the classes of its watched values), the downloads
// catalogue with its categories, their collections and list generators,
// the photo upload status and the companion programs' locations.
#pragma once

#include "lua.hpp"

int luaopen_pellam_svc(lua_State* L);
