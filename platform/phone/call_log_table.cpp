/*
 * Keeps one CallLogTable per process over pim.db in the device root. Current() caches a shared
 * instance and replaces it when the root's generation changes or the last open failed. The
 * constructor opens the connection, then unless the media is read-only it switches to WAL and
 * creates the schema in a write transaction. It then prepares four statements that Keys, Read, Add
 * and Remove reuse. Each of those methods holds the table's mutex while it uses its statement and
 * leaves the reason for a failure as the thread's last error.
 */
#include "platform/phone/call_log_table.h"

#include <bit>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"

namespace phone {
namespace {

// AUTOINCREMENT keeps SQLite from reusing the keys of deleted rows, so a key a handle froze never
// comes to name a newer call. The index matches the newest-first ORDER BY of keys_.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS call_log(
  key INTEGER PRIMARY KEY AUTOINCREMENT,
  start INTEGER NOT NULL,
  end INTEGER NOT NULL,
  direction INTEGER NOT NULL,
  flags INTEGER NOT NULL,
  caller_id_type INTEGER NOT NULL,
  number TEXT,
  name TEXT,
  name_type TEXT,
  note TEXT);
CREATE INDEX IF NOT EXISTS call_log_newest_first ON call_log(start DESC, key DESC);
)sql";

ce::Mutex g_currentMutex;
std::shared_ptr<CallLogTable> g_current GUARDED_BY(g_currentMutex);
uint64_t g_currentGeneration GUARDED_BY(g_currentMutex) = 0;

std::optional<std::u16string> OptionalText(const ce::sqlite::Statement& statement, int column) {
  if (statement.ColumnIsNull(column)) return std::nullopt;
  return statement.ColumnText16(column);
}

void BindOptional(ce::sqlite::Statement& statement, int index, const std::optional<std::u16string>& text) {
  // An unbound parameter is NULL; the statement's bindings were cleared by its last use.
  if (text) statement.Bind(index, std::u16string_view(*text));
}

}  // namespace

std::shared_ptr<CallLogTable> CallLogTable::Current() {
  const uint64_t generation = ce::DeviceRootGeneration();
  ce::MutexLock lock(g_currentMutex);
  // A failed open is not cached: each call tries again until pim.db opens.
  if (!g_current || g_currentGeneration != generation || !g_current->ok()) {
    g_current = std::make_shared<CallLogTable>(ce::DeviceRoot());
    g_currentGeneration = generation;
  }
  if (g_current->ok()) return g_current;
  // Callers such as PhoneOpenCallLog read this last error when null comes back.
  SetLastError(g_current->openError());
  return nullptr;
}

CallLogTable::CallLogTable(const std::filesystem::path& deviceRoot) : db_(deviceRoot / "pim.db") {
  ce::MutexLock lock(mutex_);
  if (!db_.ok()) {
    openError_ = db_.openError();
    return;
  }
  // The contact store's own settings, whichever process makes pim.db first;
  // on read-only media the calls are read as they are stored.
  db_.Execute("PRAGMA encoding = 'UTF-16'");
  if (!db_.onReadOnlyMedia()) {
    // The pragma's statement ends before the schema's write, which could
    // not commit while it is still stepping.
    {
      ce::sqlite::Statement wal = db_.Prepare("PRAGMA journal_mode=WAL");
      if (wal.Step() != SQLITE_ROW || wal.ColumnUtf8(0) != "wal") {
        openError_ = db_.LastError(ERROR_GEN_FAILURE);
        return;
      }
    }
    ce::sqlite::WriteTransaction transaction(db_);
    if (!transaction.began() || db_.Execute(kSchema) != SQLITE_OK || !transaction.Commit()) {
      openError_ = db_.LastError(ERROR_GEN_FAILURE);
      return;
    }
  }
  // Two calls with the same start time come back with the one added later (higher key) first.
  keys_ = db_.Prepare("SELECT key FROM call_log ORDER BY start DESC, key DESC");
  read_ = db_.Prepare(
      "SELECT start, end, direction, flags, caller_id_type, number, name, name_type, note FROM call_log WHERE key = "
      "?1");
  add_ = db_.Prepare(
      "INSERT INTO call_log(start, end, direction, flags, caller_id_type, number, name, name_type, note) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  remove_ = db_.Prepare("DELETE FROM call_log WHERE key = ?1");
  // The table is usable only if all four statements were prepared; otherwise openError_ keeps the
  // connection's reason.
  ok_ = keys_.valid() && read_.valid() && add_.valid() && remove_.valid();
  openError_ = ok_ ? ERROR_SUCCESS : db_.LastError(ERROR_GEN_FAILURE);
}

std::optional<std::vector<int64_t>> CallLogTable::Keys() {
  ce::MutexLock lock(mutex_);
  ce::sqlite::StatementUse use(keys_);
  std::vector<int64_t> keys;
  int rc = SQLITE_ROW;
  while ((rc = keys_.Step()) == SQLITE_ROW) keys.push_back(keys_.ColumnInt(0));
  // Anything other than SQLITE_DONE is a database error, and the keys collected so far are
  // discarded.
  if (rc != SQLITE_DONE) {
    SetLastError(db_.LastError(ERROR_GEN_FAILURE));
    return std::nullopt;
  }
  return keys;
}

bool CallLogTable::Read(int64_t key, CALLLOGENTRY* entry) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::StatementUse use(read_);
  read_.Bind(1, key);
  if (const int rc = read_.Step(); rc != SQLITE_ROW) {
    // Stepping to SQLITE_DONE without a row means the key is gone, which is told apart from a
    // database error.
    SetLastError(rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : db_.LastError(ERROR_GEN_FAILURE));
    return false;
  }
  // The 64-bit column holds the same bits as the FILETIME, so Add and Read round-trip it unchanged
  // even when it reads as negative.
  entry->ftStartTime = std::bit_cast<FILETIME>(read_.ColumnInt(0));
  entry->ftEndTime = std::bit_cast<FILETIME>(read_.ColumnInt(1));
  // Enum columns are cast back as stored, with no check that the value is one of the named ones.
  entry->iom = static_cast<IOM>(read_.ColumnInt(2));
  entry->flags = static_cast<DWORD>(read_.ColumnInt(3));
  entry->cidt = static_cast<CALLERIDTYPE>(read_.ColumnInt(4));
  entry->pszNumber = OptionalText(read_, 5);
  entry->pszName = OptionalText(read_, 6);
  entry->pszNameType = OptionalText(read_, 7);
  entry->pszNote = OptionalText(read_, 8);
  return true;
}

std::optional<int64_t> CallLogTable::Add(const CALLLOGENTRY& entry) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::StatementUse use(add_);
  add_.Bind(1, std::bit_cast<int64_t>(entry.ftStartTime));
  add_.Bind(2, std::bit_cast<int64_t>(entry.ftEndTime));
  add_.Bind(3, int64_t{entry.iom});
  add_.Bind(4, int64_t{entry.flags});
  add_.Bind(5, int64_t{entry.cidt});
  BindOptional(add_, 6, entry.pszNumber);
  BindOptional(add_, 7, entry.pszName);
  BindOptional(add_, 8, entry.pszNameType);
  BindOptional(add_, 9, entry.pszNote);
  if (add_.Step() != SQLITE_DONE) {
    SetLastError(db_.LastError(ERROR_GEN_FAILURE));
    return std::nullopt;
  }
  // The last insert rowid is per connection; holding the mutex ensures it is this insert's key.
  return sqlite3_last_insert_rowid(db_.get());
}

bool CallLogTable::Remove(int64_t key) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::StatementUse use(remove_);
  remove_.Bind(1, key);
  if (remove_.Step() != SQLITE_DONE) {
    SetLastError(db_.LastError(ERROR_GEN_FAILURE));
    return false;
  }
  // Deleting an absent key still steps to SQLITE_DONE; only the change count shows that no row
  // matched.
  if (sqlite3_changes(db_.get()) == 1) return true;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

}  // namespace phone
