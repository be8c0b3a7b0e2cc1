// The script module "shellnotifyicon_svc": the tray icons "CShellNotifyIcon",
// the engine images it hands out and "out_param_bool".
#pragma once

#include "lua.hpp"

int luaopen_shellnotifyicon_svc(lua_State* L);
