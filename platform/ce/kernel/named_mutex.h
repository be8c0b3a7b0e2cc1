// Mutexes, named ones shared by every process on the same device root. A name
// exists while any process holds a handle to it; a process that ends, however
// it ends, lets go of its handles, so a later start creates the name afresh.
// Names are compared exactly (case matters), as the platform does.
//
// Whether a name exists is told by locks on its file under run/mutexes/ that
// every holding process keeps and the kernel drops as it ends. No process,
// stopped (a debugger, Ctrl-Z) or hung at any point, makes another wait for
// that answer beyond a tenth of a second: one stopped while it creates a name
// counts as holding it, and those that join meanwhile are told it exists.
//
// The answer is exact but in one window, which takes two processes stalled
// at once while they join a name and one of them ended there: a joiner that
// has found no such meanwhile-joiner and stalls before it tries the stalled
// creator's place is told the name is new if that creator is killed before
// it goes on, although a process told "exists" meanwhile still holds the
// name. Closing it would need the joiner to look again once it has the
// creator's place, and that second look cannot tell those who joined during
// the dead creator's stall from those who joined during its own: a creator
// merely held up for a tenth of a second would then be told "exists" along
// with everyone else, so that no process at all found the name new.
//
// Ownership of a named mutex is device-wide: the owning process holds an
// exclusive lock on the name's owner file and writes its id into it, clearing
// it on release. A process that dies while owning leaves the id behind, so
// the next owner learns that the mutex was abandoned.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/types.h"

constexpr LONG ERROR_NOT_OWNER = 288;

// Null name or empty name: a mutex of its own. For a name that exists the
// answer is another handle to it, with last error ERROR_ALREADY_EXISTS and
// initialOwner ignored; for a new one, last error 0. A name whose lock file
// would not fit a host file name fails with ERROR_FILENAME_EXCED_RANGE, one
// whose file under run/ cannot be made or locked with the reason
// (ERROR_ACCESS_DENIED, ERROR_TOO_MANY_OPEN_FILES ...). On a read-only device
// root a name that another process holds is joined all the same, its files
// being read, never written; one that nobody holds cannot be made there and
// fails with ERROR_WRITE_PROTECT.
HANDLE CreateMutexW(void* security, BOOL initialOwner, const char16_t* name);

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Takes the mutex (again, for the thread that owns it), waiting up to
// `milliseconds` (INFINITE: for ever) by polling the owner lock. WAIT_ABANDONED
// when its last owner died owning it (the caller owns it now all the same),
// WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE.
DWORD WaitForMutex(HANDLE mutex, DWORD milliseconds);

// ERROR_NOT_OWNER unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE mutex);
