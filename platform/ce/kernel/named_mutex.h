// Mutexes, named ones shared by every process on the same device root. A name
// exists while any process holds a handle to it; a process that ends, however
// it ends, lets go of its handles, so a later start creates the name afresh.
// Names are compared exactly (case matters), as the platform does.
//
// Ownership is kept per process: there is no wait function yet, so a mutex
// can only be owned by asking for it at creation of a new name.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/types.h"

constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
constexpr LONG ERROR_NOT_OWNER = 288;

// Null name or empty name: a mutex of its own. For a name that exists the
// answer is another handle to it, with last error ERROR_ALREADY_EXISTS and
// initialOwner ignored; for a new one, last error 0. A name whose lock file
// would not fit a host file name fails with ERROR_FILENAME_EXCED_RANGE.
HANDLE CreateMutexW(void* security, BOOL initialOwner, const char16_t* name);

// ERROR_NOT_OWNER unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE mutex);
