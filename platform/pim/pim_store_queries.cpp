// The contact store's reads by condition: restricted and sorted collections,
// the look-up by phone number and the contact chooser's queue.
#include "platform/ce/errors.h"
#include "platform/pim/pim_store.h"
#include "platform/pim/store_functions.h"

namespace pim {

// The caller must already hold mutex_. Values bind in order from parameter 1, texts through
// BindTerminated and numbers through Bind, so {text "50101234", number 7} fills ?1 and ?2. An
// invalid cached statement comes back unbound, and each caller checks valid() itself.
ce::sqlite::Statement& PimStore::PrepareBound(const std::string& sql, std::span<const BoundValue> values) {
  mutex_.AssertHeld();
  ce::sqlite::Statement& statement = db_.Cached(sql);
  if (!statement.valid()) return statement;
  int position = 1;
  for (const BoundValue& value : values) {
    if (value.isText) {
      statement.BindTerminated(position++, value.text);
    } else {
      statement.Bind(position++, value.number);
    }
  }
  return statement;
}

// Locks mutex_ for the whole read, so FindByNumber takes no lock of its own. Calls row once per
// result row. No rows still gives S_OK, while an invalid statement or a step ending other than
// SQLITE_DONE gives Refused().
HRESULT PimStore::Query(const std::string& sql, std::span<const BoundValue> values,
                        const std::function<void(const ce::sqlite::Statement&)>& row) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::Statement& statement = PrepareBound(sql, values);
  ce::sqlite::StatementUse use(statement);
  if (!statement.valid()) return Refused();
  int rc = SQLITE_ROW;
  while ((rc = statement.Step()) == SQLITE_ROW) row(statement);
  return rc == SQLITE_DONE ? S_OK : Refused();
}

// Column 3 of each EXPLAIN QUERY PLAN row is its detail text. No error code comes back: an invalid
// statement or a failed step just ends the list early.
std::vector<std::string> PimStore::QueryPlan(const std::string& sql, std::span<const BoundValue> values) {
  ce::MutexLock lock(mutex_);
  std::vector<std::string> lines;
  ce::sqlite::Statement& statement = PrepareBound("EXPLAIN QUERY PLAN " + sql, values);
  ce::sqlite::StatementUse use(statement);
  while (statement.valid() && statement.Step() == SQLITE_ROW) lines.push_back(statement.ColumnUtf8(3));
  return lines;
}

// NumberKey keeps the last eight digits, so "+1 (555) 010-1234" and a stored "555 010 1234" both
// give "50101234". A number with no digits gives E_FAIL before any query. Of several hits, the
// lowest oid wins, then the lowest id.
HRESULT PimStore::FindByNumber(std::u16string_view number, int32_t* oid, CEPROPID* matched) {
  const std::u16string key = NumberKey(number);
  if (key.empty()) return E_FAIL;
  const std::string sql = std::string("SELECT oid, id FROM props WHERE number_key(value) = ?1 AND id IN ") +
                          kPhoneNumberIds + " ORDER BY oid, id LIMIT 1";
  const BoundValue values[] = {BoundValue(key)};
  bool found = false;
  const HRESULT hr = Query(sql, values, [&](const ce::sqlite::Statement& row) {
    *oid = static_cast<int32_t>(row.ColumnInt(0));
    *matched = static_cast<CEPROPID>(row.ColumnInt(1));
    found = true;
  });
  // A failed query keeps its own code. Only a clean run without rows becomes E_FAIL, and *oid and
  // *matched are then left unwritten.
  if (FAILED(hr)) return hr;
  return found ? S_OK : E_FAIL;
}

HRESULT PimStore::QueueChoice(int32_t oid, CEPROPID id) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::Statement& statement = db_.Cached("INSERT OR REPLACE INTO chooser(slot, oid, id) VALUES (1, ?1, ?2)");
  ce::sqlite::StatementUse use(statement);
  if (!statement.valid()) return E_FAIL;
  statement.Bind(1, int64_t{oid});
  statement.Bind(2, int64_t{id});
  return statement.Step() == SQLITE_DONE ? S_OK : Refused();
}

HRESULT PimStore::TakeChoice(int32_t* oid, CEPROPID* id) {
  ce::MutexLock lock(mutex_);
  // DELETE with RETURNING removes and reads the queued row in one step under the lock, so a choice
  // taken here is gone from the table. An empty slot gives S_FALSE, and the outputs are written
  // only on S_OK.
  ce::sqlite::Statement& statement = db_.Cached("DELETE FROM chooser WHERE slot = 1 RETURNING oid, id");
  ce::sqlite::StatementUse use(statement);
  if (!statement.valid()) return E_FAIL;
  const int rc = statement.Step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? S_FALSE : E_FAIL;
  *oid = static_cast<int32_t>(statement.ColumnInt(0));
  *id = static_cast<CEPROPID>(statement.ColumnInt(1));
  return S_OK;
}

}  // namespace pim
