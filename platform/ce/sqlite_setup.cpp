#include "platform/ce/sqlite_setup.h"

#include <sqlite3.h>

namespace ce::sqlite {

void SetUpProcess() {
  // SQLite takes its configuration only before it is initialised; a process
  // that opened a database some other way keeps SQLite's defaults.
  static const bool once = [] {
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return true;
  }();
  static_cast<void>(once);
}

}  // namespace ce::sqlite
