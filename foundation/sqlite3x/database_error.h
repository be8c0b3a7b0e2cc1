// The exception of the SQLite layer: a fixed text of the layer's own, or the
// connection's message as SQLite reports it. It carries SQLite's result code
// too, by which an owner tells a damaged file from a busy one, and the
// platform's error for it, by which a user is told why.
#pragma once

#include <sqlite3.h>

#include <stdexcept>

#include "platform/ce/types.h"

namespace sqlite3x {

class database_error : public std::runtime_error {
 public:
  database_error(const char* text, int code);
  // With the platform's error worked out by the thrower, where the handle
  // that tells it is gone by the time of the throw (an open that failed).
  database_error(const char* text, int code, DWORD error) : std::runtime_error(text), code_(code), error_(error) {}
  // The connection's current error message and result code.
  explicit database_error(sqlite3* db);

  int code() const noexcept { return code_; }
  // What SQLite answered as the platform's error (sqlite_errors.h), worked
  // out where it happened: ERROR_DISK_FULL, ERROR_WRITE_PROTECT for a write
  // to a database on read-only media, ERROR_BUSY ...; ERROR_GEN_FAILURE
  // where SQLite names no cause.
  DWORD error() const noexcept { return error_; }

 private:
  int code_;
  DWORD error_;
};

}  // namespace sqlite3x
