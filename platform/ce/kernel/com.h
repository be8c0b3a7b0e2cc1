// COM initialisation. No COM object of the platform is used here, so there is
// nothing to set up; the answers follow the platform's so that callers that
// count and balance their calls behave as on the phone.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;

// S_OK for the thread's first call, S_FALSE while it is already initialised;
// E_INVALIDARG when `reserved` is not null.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
// Balances one successful CoInitializeEx of the calling thread.
void CoUninitialize();
