// The platform's error codes for what SQLite answers, so that a caller tells
// a damaged database from a disk, a descriptor table or a folder that kept it
// from being used.
#pragma once

#include <sqlite3.h>

#include <filesystem>

#include "platform/ce/types.h"

namespace ce::sqlite {

// The error for `result`, a SQLite result code (primary or extended) that a
// call on `db` just answered: ERROR_BADDB only for a file that holds no
// database or a corrupt one (SQLITE_NOTADB, SQLITE_CORRUPT); ERROR_DISK_FULL
// for SQLITE_FULL; ERROR_NOT_ENOUGH_MEMORY; ERROR_BUSY for a lock another
// connection holds; ERROR_RECOVERY_FAILURE for a database whose last writer
// was cut short mid-change, read where its journal cannot be rolled back
// (SQLITE_READONLY_ROLLBACK); ERROR_WRITE_PROTECT for a write to a database
// on read-only media; ERROR_ACCESS_DENIED for another read-only file or a
// refused permission. A file that could not be opened or read
// (SQLITE_CANTOPEN, SQLITE_IOERR) is said by the errno of the host's call
// that failed, through ErrorFromErrno: out of descriptors, disk full, no
// access, read-only media; a file or folder
// that is not there is ERROR_PATH_NOT_FOUND, never the ERROR_FILE_NOT_FOUND
// of a row (a registry key) that is not there.
// ERROR_SUCCESS for SQLITE_OK, SQLITE_ROW and SQLITE_DONE; ERROR_GEN_FAILURE
// for the rest. `db` may be null (no connection could be made at all).
// `file` names the database where `db` has none open (its open failed), so
// that the disk that holds it can still be looked at.
DWORD ErrorFromResult(sqlite3* db, int result, const std::filesystem::path& file = {});

// The HRESULT of a store that could not be used for `error` (as above):
// HRESULT_FROM_WIN32(error), but E_FAIL where no reason is known
// (ERROR_SUCCESS, ERROR_GEN_FAILURE).
HRESULT StoreFailure(DWORD error);

}  // namespace ce::sqlite
