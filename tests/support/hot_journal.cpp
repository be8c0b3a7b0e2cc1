/*
 * Leaves a hot rollback journal beside a database. A forked writer puts the database's changed
 * pages into the file inside an open transaction, and once its block ends the journal is checked
 * for content.
 */
#include "tests/support/hot_journal.h"

#include <sqlite3.h>

#include <optional>
#include <system_error>

#include "tests/support/forked_holder.h"

namespace velora::testing {

bool LeaveHotJournal(const std::filesystem::path& database, const std::string& change) {
  {
    const ForkedHolder writer([&]() -> std::optional<std::string> {
      sqlite3* db = nullptr;
      const std::string sql = "PRAGMA journal_mode=DELETE; BEGIN; " + change;
      // sqlite3_db_cacheflush writes the uncommitted pages into the database file, with their old
      // versions in the journal. "flushed" comes back only if opening, the change and the flush
      // all succeeded.
      if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
          sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
          sqlite3_db_cacheflush(db) != SQLITE_OK) {
        return std::nullopt;
      }
      return "flushed";
    });
    if (writer.report() != "flushed") return false;
  }
  std::filesystem::path journal = database;
  journal += "-journal";
  std::error_code error;
  // A missing journal sets `error` and an empty one has size 0; either way the answer is false.
  const uintmax_t size = std::filesystem::file_size(journal, error);
  return !error && size > 0;
}

}  // namespace velora::testing
