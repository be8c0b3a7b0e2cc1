/*
 * Builds the list of mail accounts. It initializes the messaging interface, logs on, reads every
 * row of the message store table, and keeps the rows that count as accounts. Select fills the list
 * again on every call and ignores its condition and sort. Failures throw Velora::Exception
 * carrying the failing result. The initialization object balances MAPIInitialize on every way out,
 * including throws.
 */
#include "services/messaging/mail_account_database.h"

#include <algorithm>
#include <memory>

#include "foundation/base/exception.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "platform/mapi/mapi.h"
#include "services/messaging/active_sync_mail.h"
#include "services/messaging/mail_account_query_result.h"
#include "services/messaging/mail_log.h"

namespace Velora::database {
namespace {

constexpr char16_t kPopulate[] = u"Velora::database::MailAccountDatabase::PopulateAccounts";

// One initialisation of the messaging interface, balanced on every path out.
class MapiInitialization {
 public:
  MapiInitialization() {
    if (const HRESULT hr = MAPIInitialize(); FAILED(hr)) throw Velora::Exception(hr, kPopulate, 138);
  }
  // Declared before the session and the table, so it is destroyed after both of them are released.
  ~MapiInitialization() { MAPIUninitialize(); }
  MapiInitialization(const MapiInitialization&) = delete;
  MapiInitialization& operator=(const MapiInitialization&) = delete;
};

Velora::string Text(const std::u16string& text) {
  return Velora::string(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace

boost::intrusive_ptr<IQueryResult<MailAccount>> MailAccountDatabase::Select(IWhereCondition*, ISortBy*) {
  PopulateAccounts();
  // The accounts are read again before each result is built.
  return new MailAccountQueryResult(m_accounts, m_log);
}

bool MailAccountDatabase::IsWexMailAccountExist() const {
  return std::any_of(m_accounts.begin(), m_accounts.end(), [](const MailAccount& account) {
    // Searches each account name for "Wex" with case counting, over the list from the latest read.
    return account.GetAccountName().view().find(u"Wex") != std::u16string_view::npos;
  });
}

void MailAccountDatabase::PopulateAccounts() {
  VELORA_ASSERT(OnUiThread());
  // Cleared before anything can throw, so a failed read leaves no accounts instead of old ones.
  m_accounts.clear();
  WriteMailLog(m_log, 0, u"Initializing MAPI.");
  const MapiInitialization initialization;
  WriteMailLog(m_log, 0, u"Logging into MAPI.");
  std::unique_ptr<MapiSession> session;
  if (const HRESULT hr = MAPILogonEx(session); FAILED(hr)) throw Velora::Exception(hr, kPopulate, 146);
  WriteMailLog(m_log, 0, u"Getting table of MAPI tables.");
  std::unique_ptr<MapiStoresTable> stores;
  if (const HRESULT hr = session->GetMsgStoresTable(stores); FAILED(hr)) {
    // The throw skips the Logoff at the end, so the session is logged off here first.
    session->Logoff();
    throw Velora::Exception(hr, kPopulate, 151);
  }
  // The table's rows carry the display name, the entry identifier and the
  // transport already.
  WriteMailLog(m_log, 0, u"Setting metatable columns.");
  mapi::MessageStoreRow row;
  while (stores->QueryRow(row) == S_OK) {
    const Velora::string name = Text(row.displayName);
    const Velora::string transport = Text(row.transport);
    WriteMailLog(m_log, 0, [&](Velora::Log::LogStream& line) {
      line << u"Found new CEMAPI table - Name: " << name << u" Transport Provider: " << transport;
    });
    // ActiveSync is an account only while it synchronises mail; the SMS
    // store never is. Both names are compared as written.
    const bool account = name == u"ActiveSync" ? ActiveSyncSynchronisesMail() : !(name == u"SMS");
    // Each account is built with an unread count of -1.
    if (account) m_accounts.emplace_back(name, transport);
  }
  WriteMailLog(m_log, 0, u"End of CEMAPI table list.");
  // The table is released before the session logs off.
  stores.reset();
  session->Logoff();
}

}  // namespace Velora::database
