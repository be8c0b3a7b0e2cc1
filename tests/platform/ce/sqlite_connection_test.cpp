// The statements a connection keeps: one per text, reused with fresh
// bindings, a refused text prepared again once it can be, and still right
// after the kept ones were let go; a whole text binds as it is.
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

}  // namespace
