// Synchronisation with the desktop or the mail server. Starting and stopping
// are lines "sync start" and "sync stop" of the launch journal, and the
// phone's published "Synchronizing" under HKEY_LOCAL_MACHINE
// "System\State\ActiveSync" follows (1 while it runs).
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

HRESULT SHStartSync();
HRESULT SHStopSync();
