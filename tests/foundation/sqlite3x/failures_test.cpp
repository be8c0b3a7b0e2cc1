// Every way the SQLite layer refuses: the exception's type and text for each,
// the fixed texts of the layer and SQLite's own messages alike.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/database_error.h"
#include "foundation/sqlite3x/reader.h"

namespace {

using sqlite3x::command;
using sqlite3x::connection;
using sqlite3x::reader;

// Each case gets a fresh pair: open is given the table t with row 1 by the test body, while
// never_opened stays unopened.
struct Connections {
  connection open;
  connection never_opened;
};

// A statement with a reader that has taken one step.
struct Stepped {
  // Members are built in declaration order, so statement exists before rows takes its reader from
  // it. The single read steps onto the first row, or onto the end for a statement that yields
  // none.
  Stepped(connection& db, const char16_t* sql) : statement(db, sql), rows(statement.execute_reader()) { rows.read(); }
  command statement;
  reader rows;
};

enum class Kind { kDatabaseError, kOutOfRange };

// action must throw; kind picks the exception type expected, and text its exact what().
struct FailureCase {
  const char* what;
  void (*action)(Connections&);
  Kind kind;
  const char* text;
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

// An exception of any other type escapes both handlers and fails the test.
TEST_P(FailureTest, ThrowsItsText) {
  Connections connections;
  connections.open.open(u":memory:");
  connections.open.execute_non_query(u"create table t(id INTEGER PRIMARY KEY, name TEXT);");
  connections.open.execute_non_query(u"insert into t values(1, 'one');");
  const FailureCase& failure = GetParam();
  try {
    failure.action(connections);
    // FAIL returns from the test body, so an action that throws nothing ends here.
    FAIL() << "nothing thrown";
  } catch (const sqlite3x::database_error& error) {
    EXPECT_EQ(failure.kind, Kind::kDatabaseError);
    EXPECT_STREQ(error.what(), failure.text);
  } catch (const std::out_of_range& error) {
    EXPECT_EQ(failure.kind, Kind::kOutOfRange);
    EXPECT_STREQ(error.what(), failure.text);
  }
}

// Each case is named after its what field, which uses only letters, as test names require.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(
        // SQLite would answer "out of memory" for a null handle: the text
        // shows the layer stopped before calling it.
        FailureCase{"BeginOnANeverOpenedConnection",
                    [](Connections& c) { c.never_opened.execute_non_query(u"begin;"); },
                    Kind::kDatabaseError,
                    "database is not open"},
        FailureCase{"StringFormOnANeverOpenedConnection",
                    [](Connections& c) { c.never_opened.execute_non_query(Velora::string(u"begin;")); },
                    Kind::kDatabaseError,
                    "database is not open"},
        FailureCase{"BusyTimeoutOnANeverOpenedConnection",
                    [](Connections& c) { c.never_opened.set_busy_timeout(1000); },
                    Kind::kDatabaseError,
                    "database is not open"},
        FailureCase{"CommandOnANeverOpenedConnection",
                    [](Connections& c) { command(c.never_opened, u"select 1;"); },
                    Kind::kDatabaseError,
                    "database is not open"},
        FailureCase{"CommandOnAClosedConnection",
                    [](Connections& c) {
                      // The connection was open and is now closed, so building a command on it
                      // hits the same check as a never-opened one.
                      c.open.close();
                      command(c.open, u"select 1;");
                    },
                    Kind::kDatabaseError,
                    "database is not open"},
        FailureCase{"OpenInAMissingFolder",
                    [](Connections& c) { c.never_opened.open(u"/velora-no-such-folder/x/forecast.db"); },
                    Kind::kDatabaseError,
                    "unable to open database"},
        FailureCase{"MalformedStatement",
                    [](Connections& c) { c.open.execute_non_query(u"selec 1;"); },
                    Kind::kDatabaseError,
                    "near \"selec\": syntax error"},
        FailureCase{"StepRefused",
                    [](Connections& c) { c.open.execute_non_query(u"insert into t values(1, 'x');"); },
                    Kind::kDatabaseError,
                    "UNIQUE constraint failed: t.id"},
        FailureCase{"BindPastTheParameters",
                    [](Connections& c) {
                      // The statement has one parameter, so index 2 is past it.
                      command select(c.open, u"select ?;");
                      select.bind(2, int32_t{1});
                    },
                    Kind::kDatabaseError,
                    "column index out of range"},
        FailureCase{"ReadAfterClose",
                    [](Connections& c) {
                      Stepped select(c.open, u"select id from t;");
                      // The reader has taken a step, then is closed, so the next read must be
                      // refused.
                      select.rows.close();
                      select.rows.read();
                    },
                    Kind::kDatabaseError,
                    "reader is closed"},
        FailureCase{"ColumnAfterClose",
                    [](Connections& c) {
                      Stepped select(c.open, u"select id from t;");
                      // A column read after the close is refused with the same text as a read.
                      select.rows.close();
                      select.rows.get_string16(0);
                    },
                    Kind::kDatabaseError,
                    "reader is closed"},
        FailureCase{"ColumnEqualToTheCount",
                    [](Connections& c) { Stepped(c.open, u"select id, name from t;").rows.get_int(2); },
                    Kind::kOutOfRange,
                    "index out of range"},
        FailureCase{"NegativeColumn",
                    [](Connections& c) { Stepped(c.open, u"select id from t;").rows.get_int64(-1); },
                    Kind::kOutOfRange,
                    "index out of range"},
        FailureCase{"ColumnOfAStatementWithoutRows",
                    [](Connections& c) { Stepped(c.open, u"insert into t values(2, 'two');").rows.get_int(0); },
                    Kind::kOutOfRange,
                    "index out of range"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

// The error keeps SQLite's result code, by which an owner tells a damaged
// file from a busy one.
TEST(DatabaseErrorTest, CarriesSQLitesResultCode) {
  // Opens an in-memory database without creating table t, so the insert names a table that does
  // not exist.
  connection db;
  db.open(u":memory:");
  try {
    db.execute_non_query(u"insert into missing values(1);");
    FAIL() << "nothing thrown";
  } catch (const sqlite3x::database_error& error) {
    EXPECT_EQ(error.code(), SQLITE_ERROR);
    EXPECT_STREQ(error.what(), "no such table: missing");
  }
}

}  // namespace
