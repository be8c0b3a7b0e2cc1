// Loading the radio interface at run time, by name, as programs that may run
// on a phone without a radio do. The one library the device offers this way
// is "ril.dll" (compared without regard to ASCII case): the stand-in linked
// into the program (ril.h). It is missing while the DWORD "Absent" under
// kRadioInterfaceKey is not 0, and the REG_SZ "MissingExport" there names one
// of its functions that GetProcAddressW then does not find.
#pragma once

#include "platform/ce/types.h"

// Null with ERROR_MOD_NOT_FOUND (126) for any other name or a missing radio.
HMODULE LoadLibraryW(LPCWSTR name);
// "RIL_Initialize", "RIL_GetUserIdentity", "RIL_Deinitialize",
// "RIL_DevSpecific"; null for another name or a module not loaded.
void* GetProcAddressW(HMODULE module, LPCWSTR procName);
// FALSE for a module not loaded; each load is freed once.
BOOL FreeLibrary(HMODULE module);
