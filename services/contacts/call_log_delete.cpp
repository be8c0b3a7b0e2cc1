// CallLogDatabase's writes: the phone writes its call log, so only deletions
// are done, straight in the call log's CE database "clog.db" on "\pim.vol".
#include <array>
#include <variant>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/velora_assert.h"
#include "platform/cedb/cedb.h"
#include "services/contacts/call_log_database.h"

namespace Velora::database {
namespace {

// A session and the call log's database in it, closed on every way out.
class CallLogRecords {
 public:
  // Mounts the PIM volume, opens a session on it and opens clog.db with `openFlags`. The first
  // step that fails stops the rest, so the database handle stays invalid and ok() is false.
  explicit CallLogRecords(DWORD openFlags) {
    CEGUID volume;
    if (!CeMountDBVolEx(&volume, u"\\pim.vol", OPEN_EXISTING)) return;
    session_ = CeCreateSession(&volume);
    if (session_ == INVALID_HANDLE_VALUE) return;
    database_ = CeOpenDatabaseInSession(session_, &volume, u"clog.db", openFlags);
  }
  // Closes the database before its session; a handle that was never opened stays
  // INVALID_HANDLE_VALUE and is skipped.
  ~CallLogRecords() {
    if (database_ != INVALID_HANDLE_VALUE) CloseHandle(database_);
    if (session_ != INVALID_HANDLE_VALUE) CloseHandle(session_);
  }
  CallLogRecords(const CallLogRecords&) = delete;
  CallLogRecords& operator=(const CallLogRecords&) = delete;

  bool ok() const { return database_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return database_; }

 private:
  HANDLE session_ = INVALID_HANDLE_VALUE;
  HANDLE database_ = INVALID_HANDLE_VALUE;
};

// True only when the property was found, holds a FILETIME and equals `time` exactly. A property
// that is missing or of another type never matches.
bool Holds(const pim::CEPROPVAL& value, FILETIME time) {
  const auto* held = std::get_if<FILETIME>(&value.value);
  return (value.flags & pim::CEDB_PROPNOTFOUND) == 0 && held != nullptr && *held == time;
}

}  // namespace

DatabaseOperationResult::Value CallLogDatabase::Insert(CallLogContact*) {
  return DatabaseOperationResult::InvalidOperation;
}

DatabaseOperationResult::Value CallLogDatabase::Update(CallLogContact*) {
  return DatabaseOperationResult::InvalidOperation;
}

DatabaseOperationResult::Value CallLogDatabase::Delete(CallLogContact* entry) {
  VELORA_ASSERT(OnUiThread());
  // A null entry is reported as Unknown, like any other failure.
  if (entry == nullptr) return DatabaseOperationResult::Unknown;
  // With CEDB_AUTOINCREMENT each read moves on to the next record, so the loop below walks the
  // records after a single seek.
  CallLogRecords records(CEDB_AUTOINCREMENT);
  if (!records.ok() || CeSeekDatabaseEx(records.get(), CEDB_SEEK_BEGINNING, 0, nullptr) == 0) {
    return DatabaseOperationResult::Unknown;
  }
  // Only the two times are read for each record: the start at index 0 and the end at index 1,
  // which the checks below rely on.
  constexpr std::array kTimes{kCallLogStartProperty, kCallLogEndProperty};
  std::vector<pim::CEPROPVAL> values;
  // The loop ends when the read yields record id 0.
  while (const CEOID record = CeReadRecordPropsEx(records.get(), kTimes, &values)) {
    // Records with a missing or different time are skipped. Only the first record matching both
    // times is deleted, so of two calls with identical times only one goes.
    if (values.size() != kTimes.size() || !Holds(values[0], entry->GetStartFileTime()) ||
        !Holds(values[1], entry->GetEndFileTime())) {
      continue;
    }
    return CeDeleteRecord(records.get(), record) ? DatabaseOperationResult::Success : DatabaseOperationResult::Unknown;
  }
  return DatabaseOperationResult::Unknown;
}

void CallLogDatabase::DeleteAll() {
  VELORA_ASSERT(OnUiThread());
  // Opened without auto-increment: each pass seeks back to the beginning, reads the first record
  // and deletes it.
  CallLogRecords records(0);
  if (!records.ok()) return;
  std::vector<pim::CEPROPVAL> values;
  // Repeats while a seek to the first record succeeds; a zero record id or a failed delete also
  // ends it.
  while (CeSeekDatabaseEx(records.get(), CEDB_SEEK_BEGINNING, 0, nullptr) != 0) {
    const CEOID record = CeReadRecordPropsEx(records.get(), {}, &values);
    if (record == 0 || !CeDeleteRecord(records.get(), record)) return;
  }
}

}  // namespace Velora::database
