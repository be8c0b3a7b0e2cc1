// A store's database made ready for use once its connection is opened, as
// every store that keeps its state in SQLite on the device root does.
#pragma once

#include "platform/ce/sqlite_connection.h"

namespace ce::sqlite {

// Turns on the log (WAL: readers of every process go on while one writes)
// where the database can be written, and runs `schema`, which makes only
// what is missing and so is checked without a write where nothing can be
// written (read-only media, a connection that only reads). False, with why
// as the thread's last error, when the connection is not open or a step
// fails.
bool ReadyStore(Connection& db, const char* schema);

}  // namespace ce::sqlite
