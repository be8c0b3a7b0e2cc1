#include "platform/ce/last_error.h"

namespace {

// Per thread: a call failing on a worker must not change what the caller on
// another thread reads back.
thread_local DWORD t_lastError = 0;

}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }
