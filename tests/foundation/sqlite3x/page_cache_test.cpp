// A database opened through either of the project's SQLite layers takes page
// memory only for the pages it reads: SQLite's bulk of 20 pages a cache, which
// every connection would touch as it opens, is not made.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"

namespace {

using velora::testing::DeviceTest;

// Some 90 KB with the bulk; a first read of a small database takes less
// than a third of that without it.
constexpr sqlite3_int64 kMostBytesForAFirstRead = 48 * 1024;

struct Opener {
  const char* name;
  // Opens `file`, reads its one row and answers the row's value.
  std::function<int64_t(const std::string& file)> openAndRead;
};

int64_t ThroughConnection(const std::string& file) {
  ce::sqlite::Connection db(file);
  ce::sqlite::Statement read = db.Prepare("SELECT x FROM t");
  return read.Step() == SQLITE_ROW ? read.ColumnInt(0) : -1;
}

int64_t ThroughSqlite3x(const std::string& file, bool readOnly) {
  const std::u16string path = ce::Utf8ToUtf16(file);
  sqlite3x::connection db;
  if (readOnly) db.open_read_only(path.c_str());
  else db.open(path.c_str());
  return sqlite3x::command(db, u"SELECT x FROM t").execute_int64().value;
}

class PageCacheTest : public DeviceTest, public ::testing::WithParamInterface<Opener> {
 protected:
  void SetUp() override {
    // Made with SQLite's own call, before any of the layers has opened a database.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(42)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);
  }

  const std::string file_ = (device_.path() / "small.db").string();
};

TEST_P(PageCacheTest, AFirstReadTakesMemoryForItsPagesAlone) {
  // The highest use while the database is open, counted from the use before it.
  sqlite3_int64 before = 0;
  sqlite3_int64 highest = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &highest, 1);
  EXPECT_EQ(GetParam().openAndRead(file_), 42);
  sqlite3_int64 now = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &highest, 0);
  EXPECT_LT(highest - before, kMostBytesForAFirstRead) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, PageCacheTest,
    ::testing::Values(Opener{"Connection", ThroughConnection},
                      Opener{"open", [](const std::string& file) { return ThroughSqlite3x(file, false); }},
                      Opener{"open_read_only", [](const std::string& file) { return ThroughSqlite3x(file, true); }}),
    [](const ::testing::TestParamInfo<Opener>& info) { return std::string(info.param.name); });

}  // namespace
