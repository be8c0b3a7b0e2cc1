// The shell library's memory request: programs in the background are closed
// until that many bytes are free. The phone's programs are not this host's,
// so the request is written to the launch journal as "close apps BYTES".
#pragma once

#include "platform/ce/types.h"

// ERROR_WRITE_FAULT as an HRESULT when the journal cannot be written.
HRESULT SHCloseApps(DWORD bytesNeeded);
