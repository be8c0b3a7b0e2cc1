// The mail accounts: every message store of the messaging interface except
// the SMS store, and the ActiveSync store only while ActiveSync synchronises
// mail. Read afresh on every Select; each Select hands out results of its
// own. Accounts are not written here. UI thread only.
#pragma once

#include <vector>

#include "foundation/log/log.h"
#include "services/common/database/database.h"
#include "services/messaging/mail_account.h"

namespace Velora::database {

class MailAccountDatabase : public IDatabase<MailAccount> {
 public:
  explicit MailAccountDatabase(Velora::Log::ScopedLogPtr log) : m_log(std::move(log)) {}
  virtual ~MailAccountDatabase() = default;
  MailAccountDatabase(const MailAccountDatabase&) = delete;
  MailAccountDatabase& operator=(const MailAccountDatabase&) = delete;

  // The condition and order are not used: accounts come in the store
  // table's order. Throws Velora::Exception when the messaging interface
  // cannot be reached.
  boost::intrusive_ptr<IQueryResult<MailAccount>> Select(IWhereCondition* where, ISortBy* sortBy) override;
  DatabaseOperationResult::Value Insert(MailAccount*) override { return DatabaseOperationResult::InvalidOperation; }
  DatabaseOperationResult::Value Delete(MailAccount*) override { return DatabaseOperationResult::InvalidOperation; }
  DatabaseOperationResult::Value Update(MailAccount*) override { return DatabaseOperationResult::InvalidOperation; }

  // Whether an account of the last Select has "Wex" in its name (case
  // counts); false before the first.
  bool IsWexMailAccountExist() const;

 private:
  void PopulateAccounts();

  Velora::Log::ScopedLogPtr m_log;
  std::vector<MailAccount> m_accounts;
};

}  // namespace Velora::database
