// A store's database made ready: its log turned on where it can be written,
// its schema made where missing and checked without a write where nothing
// can be written, and why it is not ready as the thread's last error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/ce/sqlite_store_ready.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"

namespace sqlite_store_ready_test {
namespace {

namespace fs = std::filesystem;
using ce::sqlite::Connection;

constexpr char kSchema[] = "CREATE TABLE IF NOT EXISTS t(x)";

// The journal mode a connection of its own finds the file in.
std::string JournalMode(const fs::path& file) {
  Connection db(file);
  ce::sqlite::Statement mode = db.Prepare("PRAGMA journal_mode");
  return mode.Step() == SQLITE_ROW ? mode.ColumnUtf8(0) : "unread";
}

struct ReadyCase {
  const char* name;
  // The connection to ready, on the test's folder, where `made` holds the
  // table t in WAL mode (its log and index there, as a connection that reads
  // only needs them) and `view` is the same folder mounted read-only.
  std::function<Connection(const fs::path& folder, const fs::path& view)> connect;
  DWORD error;  // ERROR_SUCCESS: ready
};

class SqliteStoreReadyTest : public velora::testing::DeviceTest {};

TEST_F(SqliteStoreReadyTest, EachConnectionIsReadyOrSaysWhyNot) {
  const fs::path folder = device_.path() / "stores";
  fs::create_directories(folder);
  Connection made(folder / "made.db");
  ASSERT_TRUE(ce::sqlite::ReadyStore(made, kSchema));
  EXPECT_EQ(JournalMode(folder / "made.db"), "wal");
  const velora::testing::ReadOnlyView view(folder);
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  const ReadyCase cases[] = {
      {"ANewDatabase", [](const fs::path& f, const fs::path&) { return Connection(f / "new.db"); }, ERROR_SUCCESS},
      {"ReadOnly",
       [](const fs::path& f, const fs::path&) { return Connection(f / "made.db", Connection::Access::kReadOnly); },
       ERROR_SUCCESS},
      {"OnReadOnlyMedia", [](const fs::path&, const fs::path& v) { return Connection(v / "made.db"); }, ERROR_SUCCESS},
      {"NotThereOnReadOnlyMedia",
       [](const fs::path&, const fs::path& v) { return Connection(v / "none.db"); },
       ERROR_WRITE_PROTECT},
      {"InAFolderNotThere",
       [](const fs::path& f, const fs::path&) { return Connection(f / "none" / "x.db"); },
       ERROR_PATH_NOT_FOUND},
  };
  for (const ReadyCase& c : cases) {
    Connection db = c.connect(folder, view.path());
    SetLastError(ERROR_GEN_FAILURE);
    const bool ready = ce::sqlite::ReadyStore(db, kSchema);
    EXPECT_EQ(ready, c.error == ERROR_SUCCESS) << c.name;
    if (ready) {
      EXPECT_TRUE(db.Prepare("SELECT x FROM t").valid()) << c.name;
    } else {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
  }
  EXPECT_EQ(JournalMode(folder / "new.db"), "wal");
}

}  // namespace
}  // namespace sqlite_store_ready_test
