// The phone's call history as a store scripts query: Select reads the
// phone's call log, newest first, into a snapshot of entries, limited to the
// first LastNumberOfCalls positions (0: all) and then filtered by direction;
// each entry with a number carries the contact that owns it. Entries are
// deleted straight from the call log's CE database. Every operation runs on
// the UI thread; a store holds no handle between calls.
#pragma once

#include <cstdint>

#include "services/common/database/database.h"
#include "services/contacts/call_log_contact.h"

namespace Velora::database {

class CallLogDatabase : public IDatabase<CallLogContact> {
 public:
  CallLogDatabase() = default;
  virtual ~CallLogDatabase() = default;

  // Throws Velora::Exception with the failing call's HRESULT when the log
  // cannot be opened, positioned, read or closed; an empty log is an empty
  // result. `where` is a CallLogWhereCondition or null (another condition
  // keeps no call); `sortBy` is ignored.
  boost::intrusive_ptr<IQueryResult<CallLogContact>> Select(IWhereCondition* where, ISortBy* sortBy) override;
  // The call log is the phone's to write.
  DatabaseOperationResult::Value Insert(CallLogContact* entry) override;
  DatabaseOperationResult::Value Update(CallLogContact* entry) override;
  // Deletes the first record with the entry's start and end times (nothing
  // else identifies a call): Success, or Unknown for any failure, a record no
  // longer there included. Results holding the entry keep it.
  DatabaseOperationResult::Value Delete(CallLogContact* entry) override;
  // Deletes every record; failures end it silently.
  void DeleteAll();

  uint32_t GetLastNumberOfCalls() const { return m_LastNumberOfCalls; }
  void SetLastNumberOfCalls(uint32_t count) { m_LastNumberOfCalls = count; }

 private:
  uint32_t m_LastNumberOfCalls = 0;
};

}  // namespace Velora::database
