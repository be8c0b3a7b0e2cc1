/*
 * Prepares one UTF-16 SQLite statement and binds its parameters, with SQLite copying texts and
 * BLOBs. Runs go through readers, which count themselves on the command so that the last one to
 * close resets the statement. Every SQLite failure throws database_error.
 */
#include "foundation/sqlite3x/command.h"

#include "foundation/sqlite3x/database_error.h"

namespace sqlite3x {

// A length of -1 tells SQLite to read up to the terminator.
command::command(connection& con, const char16_t* sql) : con_(con) { prepare(sql, -1); }

command::command(connection& con, const Velora::string& sql) : con_(con) {
  // SQLite takes this length in bytes, so a string of 5 units passes 10.
  prepare(sql.c_str(), sql.length() * static_cast<int>(sizeof(char16_t)));
}

void command::prepare(const void* sql, int bytes) {
  if (!con_.is_open()) throw database_error("database is not open", SQLITE_MISUSE);
  if (sqlite3_prepare16_v2(con_.db(), sql, bytes, &stmt_, nullptr) != SQLITE_OK) throw database_error(con_.db());
  // Kept for reader, which refuses any column index at or past this count.
  columns_ = sqlite3_column_count(stmt_);
}

command::~command() { sqlite3_finalize(stmt_); }

void command::bind(int index, int32_t value) {
  if (sqlite3_bind_int(stmt_, index, value) != SQLITE_OK) throw database_error(con_.db());
}

void command::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw database_error(con_.db());
}

void command::bind(int index, const Velora::string& value) {
  const int bytes = value.length() * static_cast<int>(sizeof(char16_t));
  if (sqlite3_bind_text16(stmt_, index, value.c_str(), bytes, SQLITE_TRANSIENT) != SQLITE_OK) {
    throw database_error(con_.db());
  }
}

void command::bind_blob(int index, const void* data, int bytes) {
  if (sqlite3_bind_blob(stmt_, index, data, bytes, SQLITE_TRANSIENT) != SQLITE_OK) throw database_error(con_.db());
}

reader command::execute_reader() { return reader(*this); }

void command::execute_non_query() {
  // Only one step is taken. When the reader leaves scope it closes, and as the last open reader it
  // resets the statement.
  reader once(*this);
  once.read();
}

zentrix::optional<int64_t> command::execute_int64() {
  reader first(*this);
  if (!first.read()) return {};
  return first.get_int64(0);
}

}  // namespace sqlite3x
