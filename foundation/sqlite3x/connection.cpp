#include "foundation/sqlite3x/connection.h"

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/database_error.h"
#include "platform/ce/errors.h"
#include "platform/ce/sqlite_errors.h"
#include "platform/ce/sqlite_setup.h"
#include "platform/ce/text.h"

namespace sqlite3x {
namespace {

// SQLite hands out a handle even when the open fails; it holds nothing but
// why, which is taken before it is closed.
[[noreturn]] void OpenFailed(sqlite3* db, int result, const std::filesystem::path& file) {
  const DWORD error =
      db == nullptr ? static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY) : ce::sqlite::ErrorFromResult(db, result, file);
  sqlite3_close_v2(db);
  throw database_error("unable to open database", result, error);
}

}  // namespace

connection::~connection() { close(); }

void connection::open(const char16_t* path) {
  close();
  ce::sqlite::SetUpProcess();
  sqlite3* db = nullptr;
  const int result = sqlite3_open16(path, &db);
  if (result != SQLITE_OK) OpenFailed(db, result, std::u16string(path));
  db_ = db;
}

void connection::open_read_only(const char16_t* path) {
  close();
  // The flags exist only on the UTF-8 call.
  const std::optional<std::string> file = ce::TryUtf16ToUtf8(path);
  if (!file) throw database_error("unable to open database", SQLITE_CANTOPEN);
  ce::sqlite::SetUpProcess();
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(file->c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (result != SQLITE_OK) OpenFailed(db, result, *file);
  db_ = db;
}

void connection::close() noexcept {
  if (db_ == nullptr) return;
  // The deferred close: a statement still alive keeps the handle until it is finalized.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void connection::set_busy_timeout(int milliseconds) {
  if (db_ == nullptr) throw database_error("database is not open", SQLITE_MISUSE);
  if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) throw database_error(db_);
}

// A closed connection is refused by the command before SQLite is called.
void connection::execute_non_query(const char16_t* sql) { command(*this, sql).execute_non_query(); }

void connection::execute_non_query(const Velora::string& sql) { command(*this, sql).execute_non_query(); }

}  // namespace sqlite3x
