// sqlite3x::command: one prepared statement of a connection, with its
// parameters bound by position (from 1, as in SQLite) and run through
// readers. Readers opened on it share the statement; it is reset when the
// last of them closes, so that it can run again with the same bindings.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "foundation/base/optional.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/reader.h"
#include "foundation/strings/bstring.h"

namespace sqlite3x {

class command {
 public:
  // Prepares the text (up to its terminator, or the string's length); a
  // connection that is not open throws "database is not open" before SQLite
  // is called, a text SQLite refuses throws the connection's message.
  command(connection& con, const char16_t* sql);
  command(connection& con, const Velora::string& sql);
  // Finalizes the statement.
  ~command();
  command(const command&) = delete;
  command& operator=(const command&) = delete;

  void bind(int index, int32_t value);
  void bind(int index, int64_t value);
  // Bound as UTF-16 text of the string's length; SQLite keeps its own copy.
  void bind(int index, const Velora::string& value);
  // Bound as a BLOB of `bytes` bytes, copied; a null `data` binds NULL.
  void bind_blob(int index, const void* data, int bytes);

  reader execute_reader();
  // One step of a reader of its own.
  void execute_non_query();
  // The first column of the first row; unset when there is no row.
  zentrix::optional<int64_t> execute_int64();

 private:
  friend class reader;

  void prepare(const void* sql, int bytes);

  connection& con_;
  sqlite3_stmt* stmt_ = nullptr;
  // Readers open on the statement.
  int32_t readers_ = 0;
  // Result columns of the statement; 0 for one that returns no rows.
  int columns_ = 0;
};

}  // namespace sqlite3x
