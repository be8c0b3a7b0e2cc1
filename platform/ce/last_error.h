// The calling thread's last error, as the platform's calls report it.
#pragma once

#include "platform/ce/types.h"

DWORD GetLastError();
void SetLastError(DWORD error);
