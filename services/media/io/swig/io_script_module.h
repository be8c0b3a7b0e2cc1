// The script module "io_svc": background tasks (AsyncTask, the two image
// loaders, the scaled-copy writer), FileOperation, their constants, the
// engine types they hand out (Image, RectF) and "out_param_bool".
#pragma once

#include "lua.hpp"

int luaopen_io_svc(lua_State* L);
