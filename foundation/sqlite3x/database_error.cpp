#include "foundation/sqlite3x/database_error.h"

#include "platform/ce/errors.h"
#include "platform/ce/sqlite_errors.h"

namespace sqlite3x {
namespace {

// An exception is a failure even where its code says none.
DWORD FailureOf(sqlite3* db, int code) {
  const DWORD error = ce::sqlite::ErrorFromResult(db, code);
  return error == ERROR_SUCCESS ? static_cast<DWORD>(ERROR_GEN_FAILURE) : error;
}

}  // namespace

database_error::database_error(const char* text, int code)
    : std::runtime_error(text), code_(code), error_(FailureOf(nullptr, code)) {}

// The extended code and the database's file say more than the primary code
// does, and only while the connection still holds them.
database_error::database_error(sqlite3* db)
    : std::runtime_error(sqlite3_errmsg(db)),
      code_(sqlite3_errcode(db)),
      error_(FailureOf(db, sqlite3_extended_errcode(db))) {}

}  // namespace sqlite3x
