// sqlite3x::reader: a forward-only pass over the rows of a command. It is a
// value of its scope, neither copied nor moved, so that it closes on every
// way out of it, exceptions included.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "foundation/strings/bstring.h"

namespace sqlite3x {

class command;

class reader {
 public:
  explicit reader(command& cmd);
  ~reader();
  reader(const reader&) = delete;
  reader& operator=(const reader&) = delete;

  // True with the next row, false when the statement is done; any other step
  // result throws the connection's message.
  bool read();

  // A column of the current row, from 0. A NULL reads as 0 or as the empty
  // string; a text keeps every unit, an embedded NUL included. A column past
  // the last throws std::out_of_range "index out of range".
  int32_t get_int(int column) const;
  int64_t get_int64(int column) const;
  Velora::string get_string16(int column) const;
  // The column's bytes as a BLOB holds them, a NUL included; NULL reads as
  // no bytes.
  std::string get_blob(int column) const;
  // The column holds NULL, which the getters above cannot tell from 0 or "".
  bool is_null(int column) const;

  // The last reader of a command to close resets its statement. Closing
  // twice does nothing more.
  void close() noexcept;

 private:
  // The statement, for a reader that is open and a column that exists.
  sqlite3_stmt* statement_for(int column) const;

  // Null once closed.
  command* cmd_;
};

}  // namespace sqlite3x
