/*
 * Finds the root page of a table or index through SQLite's schema, along with the page size, then
 * overwrites that page in the file with 0xFF bytes through a plain file stream. FindTablePage
 * opens and closes its own connection before the file is written, so this helper holds no
 * connection while it writes.
 */
#include "tests/support/damaged_table.h"

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace velora::testing {
namespace {

// The table's root page and the database's page size; 0 for either when
// the database cannot say.
struct TablePage {
  int64_t page = 0;
  int64_t pageSize = 0;
};

// Runs one statement, binding `bound` as ?1 unless it is empty, and answers the first column of
// the first row. It answers 0 when preparing fails or no row comes, so a table that does not exist
// reads as page 0.
int64_t ReadNumber(sqlite3* db, const char* sql, const std::string& bound) {
  sqlite3_stmt* statement = nullptr;
  int64_t value = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
    if (!bound.empty()) sqlite3_bind_text(statement, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return value;
}

TablePage FindTablePage(const std::filesystem::path& database, const std::string& table) {
  sqlite3* db = nullptr;
  TablePage found;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    found.page =
        ReadNumber(db, "SELECT rootpage FROM sqlite_schema WHERE type IN ('table', 'index') AND name = ?1", table);
    found.pageSize = ReadNumber(db, "PRAGMA page_size", {});
  }
  sqlite3_close(db);
  return found;
}

}  // namespace

bool DamageTable(const std::filesystem::path& database, const std::string& table) {
  const TablePage found = FindTablePage(database, table);
  // Page 1 holds the schema itself.
  if (found.page < 2 || found.pageSize <= 0) return false;
  std::fstream file(database, std::ios::binary | std::ios::in | std::ios::out);
  // Pages are numbered from 1, so with 4096-byte pages, page 3 starts at byte 8192.
  file.seekp((found.page - 1) * found.pageSize);
  // 0xFF is no kind of b-tree page.
  const std::vector<char> garbage(static_cast<size_t>(found.pageSize), '\xFF');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace velora::testing
