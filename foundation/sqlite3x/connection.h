// sqlite3x::connection: one SQLite database opened through the UTF-16
// interface, so that a new file keeps its texts in UTF-16. It holds no lock:
// a connection and its commands are used by one thread at a time.
#pragma once

#include <sqlite3.h>

#include "foundation/strings/bstring.h"

namespace sqlite3x {

class connection {
 public:
  connection() = default;
  // Closes an open handle; the result of the close is ignored.
  ~connection();
  connection(const connection&) = delete;
  connection& operator=(const connection&) = delete;

  // Opens the file, creating it when missing; any failure throws
  // database_error "unable to open database" and leaves the connection closed.
  void open(const char16_t* path);
  // Opens an existing file for reading only: a missing or unreadable file
  // throws the same "unable to open database" and nothing is created.
  void open_read_only(const char16_t* path);
  // Closes an open handle, ignoring the result; nothing happens otherwise.
  void close() noexcept;
  bool is_open() const noexcept { return db_ != nullptr; }

  // Installs SQLite's sleeping busy handler.
  void set_busy_timeout(int milliseconds);

  // Runs the first statement of the text once ("begin;", a schema statement).
  void execute_non_query(const char16_t* sql);
  // The string's length, not a terminator, delimits the text.
  void execute_non_query(const Velora::string& sql);

  // The handle, null while not open; for what the layer does not wrap.
  sqlite3* db() const noexcept { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace sqlite3x
