// The script module "machine_status_svc": the phone's state as the
// "MachineStatus" properties with their watched-value classes, the ring tones
// ("RingToneManager", "RingTone" and their list classes), the communications
// settings ("SettingsItemManager", "SettingsItem" and theirs), the engine's
// "Color" and "out_param_bool", and the enumerations as integer globals.
#pragma once

#include "lua.hpp"

int luaopen_machine_status_svc(lua_State* L);
