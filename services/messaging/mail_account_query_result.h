// The accounts one Select found, as copies: the list never changes, so its
// collection events never fire.
#pragma once

#include <vector>

#include "foundation/log/log.h"
#include "services/common/database/query_result.h"
#include "services/messaging/mail_account.h"

namespace Velora::database {

class MailAccountQueryResult final : public IQueryResult<MailAccount> {
 public:
  MailAccountQueryResult(std::vector<MailAccount> accounts, Velora::Log::ScopedLogPtr log)
      : m_accounts(std::move(accounts)), m_log(std::move(log)) {}

  uint32_t GetCount() override { return static_cast<uint32_t>(m_accounts.size()); }
  MailAccount* GetItem(uint32_t index) override { return index < m_accounts.size() ? &m_accounts[index] : nullptr; }

 private:
  std::vector<MailAccount> m_accounts;
  Velora::Log::ScopedLogPtr m_log;
};

}  // namespace Velora::database
