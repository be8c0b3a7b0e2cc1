/*
 * Steps a command's shared statement and reads the columns of its current row, after checking that
 * the reader is still open and the index is below the command's column count. Each reader counts
 * itself on the command. The statement is reset only when that count falls back to zero.
 */
#include "foundation/sqlite3x/reader.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/database_error.h"

namespace sqlite3x {

reader::reader(command& cmd) : cmd_(&cmd) { ++cmd.readers_; }

reader::~reader() { close(); }

bool reader::read() {
  if (cmd_ == nullptr) throw database_error("reader is closed", SQLITE_MISUSE);
  switch (sqlite3_step(cmd_->stmt_)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    // Any other step result, a busy database included, throws with the connection's message and
    // code.
    default: throw database_error(cmd_->con_.db());
  }
}

sqlite3_stmt* reader::statement_for(int column) const {
  if (cmd_ == nullptr) throw database_error("reader is closed", SQLITE_MISUSE);
  // With columns_ at 3, index 3 throws, and so does any index on a statement that returns no rows.
  if (column < 0 || column >= cmd_->columns_) throw std::out_of_range("index out of range");
  return cmd_->stmt_;
}

int32_t reader::get_int(int column) const { return sqlite3_column_int(statement_for(column), column); }

int64_t reader::get_int64(int column) const { return sqlite3_column_int64(statement_for(column), column); }

bool reader::is_null(int column) const { return sqlite3_column_type(statement_for(column), column) == SQLITE_NULL; }

std::string reader::get_blob(int column) const {
  sqlite3_stmt* statement = statement_for(column);
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  // A null pointer from SQLite, as for NULL, gives no bytes instead of a string built from null.
  return bytes == nullptr ? std::string()
                          : std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

Velora::string reader::get_string16(int column) const {
  sqlite3_stmt* statement = statement_for(column);
  // In a UTF-16 database the text may lie at an odd address inside a page, so
  // it is copied as bytes rather than read as units.
  const void* text = sqlite3_column_text16(statement, column);
  // The byte count is asked for after the text16 call, so it measures that UTF-16 text. For
  // example, 6 bytes make 3 units.
  std::u16string units(text == nullptr ? 0 : static_cast<size_t>(sqlite3_column_bytes16(statement, column)) / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), text, units.size() * sizeof(char16_t));
  return Velora::string(units.data(), static_cast<int32_t>(units.size()));
}

void reader::close() noexcept {
  if (cmd_ == nullptr) return;
  // Closing one of several readers leaves the statement's position alone for the others.
  if (--cmd_->readers_ == 0) sqlite3_reset(cmd_->stmt_);
  cmd_ = nullptr;
}

}  // namespace sqlite3x
