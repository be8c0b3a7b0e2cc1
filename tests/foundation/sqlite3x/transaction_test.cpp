/*
 * Tests sqlite3x::transaction, a guard that rolls back when it leaves scope after begin without
 * commit. Each case runs a body against the guard inside a try block. A thrown database_error
 * therefore destroys the guard first and is then swallowed. A StatementLog hooked to the
 * connection's trace counts the "rollback;" statements that ran, and a final count shows whether
 * row 2 survived.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/database_error.h"
#include "foundation/sqlite3x/transaction.h"

namespace {

using sqlite3x::connection;
using sqlite3x::transaction;

// The statements a connection runs, as SQLite's trace reports them.
class StatementLog {
 public:
  // The trace callback receives this object's address, so the log must stay where it was made for
  // as long as the connection traces.
  explicit StatementLog(sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementLog::Trace, this); }

  int Count(const std::string& sql) const {
    int count = 0;
    // Compares whole texts, so only statements prepared from exactly this text, semicolon
    // included, are counted.
    for (const auto& statement : statements_) count += statement == sql ? 1 : 0;
    return count;
  }

 private:
  // Called as each traced statement starts; sqlite3_sql gives the text the statement was prepared
  // from, not one with its parameters filled in.
  static int Trace(unsigned, void* self, void* statement, void*) {
    static_cast<StatementLog*>(self)->statements_.push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
  }

  std::vector<std::string> statements_;
};

// What a body does with the guard, how many rollbacks the log should then hold, and whether row 2
// is left in the table.
struct TransactionCase {
  const char* what;
  void (*body)(connection&, transaction&);
  int rollbacks;
  bool rowKept;
};

class TransactionTest : public ::testing::TestWithParam<TransactionCase> {};

TEST_P(TransactionTest, RollsBackOnceUnlessCommitted) {
  connection db;
  db.open(u":memory:");
  db.execute_non_query(u"create table t(id INTEGER PRIMARY KEY);");
  db.execute_non_query(u"insert into t values(1);");
  // Made after the table is set up, so only the statements of the case are logged.
  StatementLog log(db.db());
  try {
    // The guard lives inside the try block, so when the body throws, the guard is destroyed and
    // rolls back before the catch runs.
    transaction guard(db);
    GetParam().body(db, guard);
  } catch (const sqlite3x::database_error&) {
  }
  EXPECT_EQ(log.Count("rollback;"), GetParam().rollbacks);
  sqlite3x::command count(db, u"select count(*) from t where id = 2;");
  // Row 2 counts 1 when its insert was committed or ran outside any transaction, and 0 when a
  // rollback undid it.
  EXPECT_TRUE(count.execute_int64() == zentrix::optional<int64_t>(GetParam().rowKept ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, TransactionTest,
                         ::testing::Values(TransactionCase{"Committed",
                                                           [](connection& db, transaction& guard) {
                                                             guard.begin();
                                                             db.execute_non_query(u"insert into t values(2);");
                                                             guard.commit();
                                                           },
                                                           0,
                                                           true},
                                           TransactionCase{"AStatementFailsAfterBegin",
                                                           [](connection& db, transaction& guard) {
                                                             guard.begin();
                                                             db.execute_non_query(u"insert into t values(2);");
                                                             // Row 1 already exists, so this insert breaks the
                                                             // primary key and throws; the commit never runs and
                                                             // the guard rolls back.
                                                             db.execute_non_query(u"insert into t values(1);");
                                                             guard.commit();
                                                           },
                                                           1,
                                                           false},
                                           TransactionCase{"LeftWithoutCommit",
                                                           [](connection& db, transaction& guard) {
                                                             guard.begin();
                                                             // Leaving the scope without commit makes the guard's
                                                             // destructor roll back.
                                                             db.execute_non_query(u"insert into t values(2);");
                                                           },
                                                           1,
                                                           false},
                                           TransactionCase{"NeverBegun",
                                                           [](connection& db, transaction&) {
                                                             // Without begin the insert commits on its own, and
                                                             // the guard runs no rollback.
                                                             db.execute_non_query(u"insert into t values(2);");
                                                           },
                                                           0,
                                                           true},
                                           // The guard's own rollback then fails ("no transaction
                                           // is active") and is swallowed.
                                           TransactionCase{"RolledBackBehindTheGuard",
                                                           [](connection& db, transaction& guard) {
                                                             guard.begin();
                                                             db.execute_non_query(u"insert into t values(2);");
                                                             // This rollback is logged too, so together with the
                                                             // guard's own the case expects 2.
                                                             db.execute_non_query(u"rollback;");
                                                           },
                                                           2,
                                                           false}),
                         [](const ::testing::TestParamInfo<TransactionCase>& info) {
                           // Names each instance after its case.
                           return std::string(info.param.what);
                         });

}  // namespace
