/*
 * Tests the sqlite3x reader and command over an in-memory database of three rows, made afresh by
 * the fixture for each test. A command prepares its statement once, and each execute_reader hands
 * out a reader that steps it. Readers of one command share that statement, which is reset only
 * when the last of them closes. The tests check how NULLs, blobs and embedded NULs read back, that
 * bindings outlive a run, and that execute_int64 tells a missing row from a zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/reader.h"
#include "tests/support/foundation/utf8.h"

namespace {

using sqlite3x::command;
using sqlite3x::reader;
using velora::testing::Utf8;

class ReaderTest : public ::testing::Test {
 protected:
  // Row 1 holds a value beyond 32 bits, row 2 a NULL integer, and row 3 a NULL text beside a
  // negative number, so each test can reach these cases by id.
  void SetUp() override {
    db_.open(u":memory:");
    db_.execute_non_query(u"create table t(id INTEGER PRIMARY KEY, name TEXT, big INTEGER);");
    db_.execute_non_query(u"insert into t values(1, 'one', 5000000000);");
    db_.execute_non_query(u"insert into t values(2, 'two', NULL);");
    db_.execute_non_query(u"insert into t values(3, NULL, -7);");
  }

  sqlite3x::connection db_;
};

TEST_F(ReaderTest, RowsComeInOrderAndNullsReadAsZeroOrEmpty) {
  command select(db_, u"select id, name, big from t order by id;");
  reader rows = select.execute_reader();
  std::string seen;
  // Row 2's NULL big reads as 0 and row 3's NULL name as empty text, which is why the expected
  // string holds "2:two:0" and "3::-7".
  while (rows.read()) {
    seen += std::to_string(rows.get_int(0)) + ":" + Utf8(rows.get_string16(1)) + ":" +
            std::to_string(rows.get_int64(2)) + " ";
  }
  EXPECT_EQ(seen, "1:one:5000000000 2:two:0 3::-7 ");
}

// Only a NULL is NULL: not the 0 or the empty text it reads as.
TEST_F(ReaderTest, IsNullTellsNullFromZeroAndEmpty) {
  // For row 3, name is NULL and big is -7; beside them are a literal 0 and a literal empty text,
  // so only the first column may report NULL.
  command select(db_, u"select name, big, 0, '' from t where id = 3;");
  reader row = select.execute_reader();
  ASSERT_TRUE(row.read());
  EXPECT_EQ((std::vector<bool>{row.is_null(0), row.is_null(1), row.is_null(2), row.is_null(3)}),
            (std::vector<bool>{true, false, false, false}));
}

// One blob to bind: its bytes and their count, and the type and length SQLite should report for
// it.
struct BlobCase {
  const char* what;
  const char* data;
  int bytes;
  const char* type;
  int64_t length;
};

class BindBlobTest : public ReaderTest, public ::testing::WithParamInterface<BlobCase> {};

// The bytes arrive as a BLOB of their length, a NUL among them included; no
// data is NULL, and no bytes of some data an empty BLOB.
TEST_P(BindBlobTest, BindsTheBytesAsABlob) {
  // The one parameter is bound once and used three times. The comparison yields 1 only for the
  // four-byte case, 0 for the empty blob, and NULL for the case without data, which get_int reads
  // as 0.
  command select(db_, u"select typeof(?1), length(?1), ?1 = x'61006200';");
  select.bind_blob(1, GetParam().data, GetParam().bytes);
  reader row = select.execute_reader();
  ASSERT_TRUE(row.read());
  EXPECT_EQ(Utf8(row.get_string16(0)), GetParam().type) << GetParam().what;
  EXPECT_EQ(row.get_int64(1), GetParam().length) << GetParam().what;
  EXPECT_EQ(row.get_int(2), GetParam().bytes == 4 ? 1 : 0) << GetParam().what;
}

// A null pointer with no bytes binds NULL, so typeof gives "null" and length(NULL) is NULL, which
// reads as 0.
INSTANTIATE_TEST_SUITE_P(Cases, BindBlobTest,
                         ::testing::Values(BlobCase{"bytes with a NUL", "a\0b\0", 4, "blob", 4},
                                           BlobCase{"empty", "", 0, "blob", 0},
                                           BlobCase{"no data", nullptr, 0, "null", 0}));

TEST_F(ReaderTest, ABlobReadsAsItsBytesAndNullAsNone) {
  command select(db_, u"select x'61006200', x'', NULL;");
  reader row = select.execute_reader();
  ASSERT_TRUE(row.read());
  EXPECT_EQ(row.get_blob(0), std::string("a\0b\0", 4));
  EXPECT_EQ(row.get_blob(1), std::string());
  // A NULL column reads as the same empty string as an empty blob; only is_null tells them apart.
  EXPECT_EQ(row.get_blob(2), std::string());
}

// Both readers step the one statement; only the last to close resets it.
TEST_F(ReaderTest, TwoReadersShareTheStatementAndTheLastToCloseResetsIt) {
  command select(db_, u"select id from t order by id;");
  reader first = select.execute_reader();
  ASSERT_TRUE(first.read());
  EXPECT_EQ(first.get_int(0), 1);
  // The second reader goes on from where the first left the shared statement, so it sees row 2,
  // not row 1.
  reader second = select.execute_reader();
  ASSERT_TRUE(second.read());
  EXPECT_EQ(second.get_int(0), 2);
  first.close();
  // The second reader is still open, so closing the first must leave the statement where it was.
  ASSERT_TRUE(second.read());
  EXPECT_EQ(second.get_int(0), 3) << "closing the first reset the statement";
  second.close();
  // With both readers closed the statement has been reset, so a new reader starts again at row 1.
  reader third = select.execute_reader();
  ASSERT_TRUE(third.read());
  EXPECT_EQ(third.get_int(0), 1) << "closing the last did not reset the statement";
}

TEST_F(ReaderTest, AReaderWithoutRowsStaysOpenUntilClosed) {
  command select(db_, u"select id from t where id > 10;");
  reader rows = select.execute_reader();
  EXPECT_FALSE(rows.read());
  // Once read has returned false, reading a column must not throw.
  EXPECT_NO_THROW(rows.get_int(0)) << "a reader past its rows counts as closed";
}

TEST_F(ReaderTest, BindingsStayForTheNextRun) {
  command select(db_, u"select name from t where id = ?;");
  select.bind(1, int64_t{2});
  for (int run = 0; run < 2; ++run) {
    // Each reader is destroyed at the end of its run, which resets the statement; the bound id 2
    // must still be there on the second run.
    reader rows = select.execute_reader();
    ASSERT_TRUE(rows.read()) << "run " << run;
    EXPECT_EQ(Utf8(rows.get_string16(0)), "two");
  }
}

TEST_F(ReaderTest, ATextKeepsAnEmbeddedNul) {
  // The length 4 keeps the NUL and the non-ASCII character after it, so both bind and get_string16
  // must go by length and not stop at the NUL.
  const Velora::string text(u"a\0b\u00e9", 4);
  command insert(db_, u"insert into t values(?, ?, 0);");
  insert.bind(1, int32_t{4});
  insert.bind(2, text);
  insert.execute_non_query();
  command select(db_, u"select name from t where id = 4;");
  reader rows = select.execute_reader();
  ASSERT_TRUE(rows.read());
  const Velora::string read = rows.get_string16(0);
  EXPECT_EQ(read.length(), 4);
  EXPECT_TRUE(read == text);
}

struct Int64Case {
  const char* what;
  int64_t id;
  // Empty when the query gives no row.
  zentrix::optional<int64_t> expected;
};

class ExecuteInt64Test : public ReaderTest, public ::testing::WithParamInterface<Int64Case> {};

TEST_P(ExecuteInt64Test, AnswersTheFirstColumnOrNothing) {
  command select(db_, u"select big from t where id = ? limit 1;");
  select.bind(1, GetParam().id);
  EXPECT_TRUE(select.execute_int64() == GetParam().expected) << GetParam().what;
  // The reader it used is closed: the statement runs again.
  EXPECT_TRUE(select.execute_int64() == GetParam().expected) << GetParam().what;
}

// Row 2's NULL is still a row, so it answers 0, while id 99 finds no row and answers an empty
// optional.
INSTANTIATE_TEST_SUITE_P(Cases, ExecuteInt64Test,
                         ::testing::Values(Int64Case{"64-bit value", 1, int64_t{5000000000}},
                                           Int64Case{"NULL is a row holding 0", 2, int64_t{0}},
                                           Int64Case{"negative", 3, int64_t{-7}},
                                           Int64Case{"no row is nothing, not 0", 99, {}}));

// The string form prepares exactly the string's length.
TEST_F(ReaderTest, AStringStatementEndsAtItsLength) {
  // "select 7;" is exactly nine units, so the whole text is the statement and it answers 7.
  const Velora::string sql(u"select 7;", 9);
  command select(db_, sql);
  EXPECT_TRUE(select.execute_int64() == zentrix::optional<int64_t>(7));
}

}  // namespace
