/*
 * Makes an opened store ready: WAL is turned on only where the main database can be written, then
 * the schema runs; any failure becomes the thread's last error.
 */
#include "platform/ce/sqlite_store_ready.h"

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace ce::sqlite {

bool ReadyStore(Connection& db, const char* schema) {
  if (!db.ok()) {
    SetLastError(db.openError());
    return false;
  }
  bool ready = true;
  if (sqlite3_db_readonly(db.get(), "main") == 0) {
    Statement wal = db.Prepare("PRAGMA journal_mode=WAL");
    // The answered mode is checked, since a mode that could not be switched is answered as kept.
    ready = wal.Step() == SQLITE_ROW && wal.ColumnUtf8(0) == "wal";
  }
  ready = ready && db.Execute(schema) == SQLITE_OK;
  if (!ready) SetLastError(db.LastError(ERROR_GEN_FAILURE));
  return ready;
}

}  // namespace ce::sqlite
