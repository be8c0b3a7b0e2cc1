// The platform's error an exception of the SQLite layer carries, worked out
// where SQLite refused: a full disk, a database on read-only media, a lock
// another connection holds, and a refusal that names no cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/database_error.h"
#include "platform/ce/errors.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/database_error_thrown.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace database_error_reason_test {
namespace {

namespace fs = std::filesystem;
using sqlite3x::connection;
using velora::testing::DatabaseErrorThrownBy;

std::u16string Utf16(const fs::path& path) { return path.u16string(); }

// A database with the table t, closed again.
void MakeDatabase(const fs::path& file) {
  connection db;
  db.open(Utf16(file).c_str());
  db.execute_non_query(u"create table t(value BLOB);");
}

void InsertBlob(connection& db) { db.execute_non_query(u"insert into t values(zeroblob(65536));"); }

class DatabaseErrorReasonTest : public velora::testing::DeviceTest {};

// A write to a database there, and the open of one that is not there and
// cannot be made.
TEST_F(DatabaseErrorReasonTest, OnReadOnlyMediaAWriteAndANewDatabaseAreWriteProtection) {
  MakeDatabase(device_.path() / "t.db");
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  connection db;
  db.open(Utf16(view.path() / "t.db").c_str());
  EXPECT_EQ(DatabaseErrorThrownBy([&] { InsertBlob(db); }), static_cast<DWORD>(ERROR_WRITE_PROTECT));
  connection made;
  EXPECT_EQ(DatabaseErrorThrownBy([&] { made.open(Utf16(view.path() / "new.db").c_str()); }),
            static_cast<DWORD>(ERROR_WRITE_PROTECT));
  EXPECT_FALSE(made.is_open());
}

TEST_F(DatabaseErrorReasonTest, AWriteOnAFullDiskIsTheFullDisk) {
  const fs::path folder = device_.path() / "small";
  velora::testing::SmallFilesystem disk(folder, 2 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  MakeDatabase(folder / "t.db");
  connection db;
  db.open(Utf16(folder / "t.db").c_str());
  disk.Fill();
  EXPECT_EQ(DatabaseErrorThrownBy([&] { InsertBlob(db); }), static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST_F(DatabaseErrorReasonTest, ALockAnotherHoldsIsBusyAndARefusalOfNoCauseNamesNone) {
  const fs::path file = device_.path() / "t.db";
  MakeDatabase(file);
  connection holder;
  holder.open(Utf16(file).c_str());
  holder.execute_non_query(u"begin exclusive;");
  connection db;
  db.open(Utf16(file).c_str());
  EXPECT_EQ(DatabaseErrorThrownBy([&] { InsertBlob(db); }), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_EQ(DatabaseErrorThrownBy([&] { db.execute_non_query(u"selec 1;"); }), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_EQ(DatabaseErrorThrownBy([&] { connection().execute_non_query(u"begin;"); }),
            static_cast<DWORD>(ERROR_GEN_FAILURE));
}

}  // namespace
}  // namespace database_error_reason_test
