#include "foundation/sqlite3x/database_error.h"

namespace sqlite3x {

database_error::database_error(sqlite3* db) : std::runtime_error(sqlite3_errmsg(db)), code_(sqlite3_errcode(db)) {}

}  // namespace sqlite3x
