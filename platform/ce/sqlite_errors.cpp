#include "platform/ce/sqlite_errors.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/read_only_media.h"

namespace ce::sqlite {
namespace {

// The database: the file `db` has open, else the one it was to open.
std::filesystem::path DatabaseOf(sqlite3* db, const std::filesystem::path& file) {
  const char* opened = db == nullptr ? nullptr : sqlite3_db_filename(db, "main");
  return opened != nullptr && *opened != '\0' ? std::filesystem::path(opened) : file;
}

// The filesystem that holds the database, when it can be asked.
bool FilesystemOf(sqlite3* db, const std::filesystem::path& file, struct statvfs* room) {
  const std::filesystem::path database = DatabaseOf(db, file);
  if (database.empty()) return false;
  const std::string folder = database.parent_path().string();
  return statvfs(folder.empty() ? "." : folder.c_str(), room) == 0;
}

bool OnReadOnlyFilesystem(sqlite3* db, const std::filesystem::path& file) {
  const std::filesystem::path database = DatabaseOf(db, file);
  return !database.empty() && OnReadOnlyMedia(database);
}

// A file SQLite could not open or read: the host's errno says why, when the
// call that failed left one; a read-only filesystem (EROFS) is write
// protection. A file that is not there is said apart from a key or value
// that is not (ERROR_PATH_NOT_FOUND: the database's folder is missing). A
// side file (-wal, -shm) that could not be made is tried again read-only,
// which leaves ENOENT in place of the first try's errno: on a read-only
// filesystem, where neither it nor a missing database can be made, that is
// write protection, on one with no room left the full disk.
DWORD ErrorOfFile(sqlite3* db, const std::filesystem::path& file) {
  const int error = db == nullptr ? 0 : sqlite3_system_errno(db);
  if (error != ENOENT) return error == 0 ? ERROR_GEN_FAILURE : ErrorFromErrno(error);
  struct statvfs room {};
  if (!FilesystemOf(db, file, &room)) return ERROR_PATH_NOT_FOUND;
  if ((room.f_flag & ST_RDONLY) != 0) return ERROR_WRITE_PROTECT;
  // A file system that counts no inodes (f_files 0: btrfs, a tmpfs without
  // nr_inodes) always shows none free.
  const bool noInodes = room.f_files != 0 && room.f_favail == 0;
  return room.f_bavail == 0 || noInodes ? ERROR_DISK_FULL : ERROR_PATH_NOT_FOUND;
}

}  // namespace

DWORD ErrorFromResult(sqlite3* db, int result, const std::filesystem::path& file) {
  // A step answers the primary code; the connection keeps the extended one.
  if (db != nullptr && result == (sqlite3_extended_errcode(db) & 0xFF)) result = sqlite3_extended_errcode(db);
  if (result == SQLITE_IOERR_NOMEM) return ERROR_NOT_ENOUGH_MEMORY;
  switch (result & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ERROR_SUCCESS;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ERROR_BADDB;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_BUSY;
    case SQLITE_READONLY:
      // A hot journal: the change it records was cut short and is still in
      // the file, which a reader that may not write cannot take back.
      if (result == SQLITE_READONLY_ROLLBACK) return ERROR_RECOVERY_FAILURE;
      return OnReadOnlyFilesystem(db, file) ? ERROR_WRITE_PROTECT : ERROR_ACCESS_DENIED;
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: return ErrorOfFile(db, file);
    default: return ERROR_GEN_FAILURE;
  }
}

HRESULT StoreFailure(DWORD error) {
  return error == ERROR_SUCCESS || error == ERROR_GEN_FAILURE ? E_FAIL : HRESULT_FROM_WIN32(static_cast<LONG>(error));
}

}  // namespace ce::sqlite
