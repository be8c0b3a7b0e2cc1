// The script module "camera_album_svc": the album "ZeqCameraAlbum" (owned by
// the script that makes it) and "out_param_bool".
#pragma once

#include "lua.hpp"

int luaopen_camera_album_svc(lua_State* L);
