// The exception of the SQLite layer: a fixed text of the layer's own, or the
// connection's message as SQLite reports it. It carries SQLite's result code
// too, by which an owner tells a damaged file from a busy one.
#pragma once

#include <sqlite3.h>

#include <stdexcept>

namespace sqlite3x {

class database_error : public std::runtime_error {
 public:
  database_error(const char* text, int code) : std::runtime_error(text), code_(code) {}
  // The connection's current error message and result code.
  explicit database_error(sqlite3* db);

  int code() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace sqlite3x
