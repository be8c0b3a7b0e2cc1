// The statements a connection keeps: one per text, reused with fresh
// bindings, a refused text prepared again once it can be, and still right
// after the kept ones were let go; a whole text binds as it is. Reads made
// together see one state of the database and leave a transaction the
// connection already had as it was.
#include "platform/ce/sqlite_connection.h"

#include <string>

#include "tests/support/device_fixture.h"

namespace {

using velora::testing::DeviceTest;

class CachedStatementTest : public DeviceTest {
 protected:
  // The value the kept statement of `sql` gives with `value` bound to ?1.
  int64_t Answer(const std::string& sql, int64_t value) {
    ce::sqlite::Statement& statement = db_.Cached(sql);
    ce::sqlite::StatementUse use(statement);
    statement.Bind(1, value);
    EXPECT_EQ(statement.Step(), SQLITE_ROW) << sql;
    return statement.ColumnInt(0);
  }

  ce::sqlite::Connection db_{device_.path() / "cache.db"};
};

TEST_F(CachedStatementTest, OneTextIsOneStatementReusedWithItsNewBindings) {
  const std::string sql = "SELECT ?1 + 1";
  EXPECT_EQ(Answer(sql, 1), 2);
  EXPECT_EQ(Answer(sql, 41), 42);
  EXPECT_EQ(&db_.Cached(sql), &db_.Cached(sql));
}

TEST_F(CachedStatementTest, ATextRefusedIsPreparedAgainOnceItCanBe) {
  const std::string sql = "SELECT count(*) + ?1 FROM later";
  EXPECT_FALSE(db_.Cached(sql).valid());
  ASSERT_EQ(db_.Execute("CREATE TABLE later(x)"), SQLITE_OK);
  EXPECT_EQ(Answer(sql, 7), 7);
}

TEST_F(CachedStatementTest, ManyTextsEachAnswerTheirOwn) {
  for (int64_t n = 0; n < 200; ++n) {
    EXPECT_EQ(Answer("SELECT ?1 * " + std::to_string(n), 2), 2 * n);
  }
  EXPECT_EQ(Answer("SELECT ?1 * 3", 5), 15);
}

TEST_F(CachedStatementTest, AWholeTextBindsAsItIsNulAndEmptyIncluded) {
  const std::u16string texts[] = {u"", u"Sm", std::u16string(u"a\0b", 3), u"\u00C4rger"};
  for (const std::u16string& text : texts) {
    ce::sqlite::Statement& statement = db_.Cached("SELECT ?1");
    ce::sqlite::StatementUse use(statement);
    statement.BindTerminated(1, text);
    ASSERT_EQ(statement.Step(), SQLITE_ROW);
    EXPECT_FALSE(statement.ColumnIsNull(0));
    EXPECT_EQ(statement.ColumnText16(0), text);
  }
}

class ReadTransactionTest : public DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_.Execute("PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1)"), SQLITE_OK);
  }

  static int64_t Count(ce::sqlite::Connection& db) {
    ce::sqlite::Statement count = db.Prepare("SELECT count(*) FROM t");
    return count.Step() == SQLITE_ROW ? count.ColumnInt(0) : -1;
  }

  const std::filesystem::path file_ = device_.path() / "reads.db";
  ce::sqlite::Connection db_{file_};
  ce::sqlite::Connection other_{file_};
};

TEST_F(ReadTransactionTest, ReadsTogetherSeeOneStateAndTheNextReadsSeeTheWrite) {
  {
    ce::sqlite::ReadTransaction reads(db_);
    EXPECT_EQ(Count(db_), 1);
    ASSERT_EQ(other_.Execute("INSERT INTO t VALUES (2)"), SQLITE_OK);
    EXPECT_EQ(Count(db_), 1);
  }
  EXPECT_EQ(Count(db_), 2);
  EXPECT_NE(sqlite3_get_autocommit(db_.get()), 0);
}

TEST_F(ReadTransactionTest, InsideAWriteItNeitherCommitsNorEndsIt) {
  ce::sqlite::WriteTransaction write(db_);
  ASSERT_TRUE(write.began());
  ASSERT_EQ(db_.Execute("INSERT INTO t VALUES (2)"), SQLITE_OK);
  { ce::sqlite::ReadTransaction reads(db_); }
  EXPECT_EQ(sqlite3_get_autocommit(db_.get()), 0);
  EXPECT_EQ(Count(other_), 1);
  ASSERT_TRUE(write.Commit());
  EXPECT_EQ(Count(other_), 2);
}

TEST_F(ReadTransactionTest, AConnectionThatDidNotOpenBeginsNothing) {
  std::filesystem::create_directory(device_.path() / "folder.db");
  ce::sqlite::Connection broken(device_.path() / "folder.db");
  ASSERT_FALSE(broken.ok());
  ce::sqlite::ReadTransaction reads(broken);
}

}  // namespace
