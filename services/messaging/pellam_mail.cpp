/*
 * Implements TPellamMail's account calls over the messaging interface. Each look-up initialises
 * the interface, logs on, reads every message store into m_accounts and logs off again.
 * FindAccount enumerates afresh before each search, so the list is only as current as the last
 * call. Creation and deletion go through provisioning documents handed to the configuration
 * service. Creation then waits briefly and searches again to confirm the new store before
 * recording its name for the provider.
 */
#include "services/messaging/pellam_mail.h"

#include <memory>
#include <string>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "platform/mapi/email_config.h"
#include "platform/mapi/mapi.h"
#include "services/messaging/mail_account_record.h"
#include "services/messaging/provisioning_document.h"

namespace Velora::database {
namespace {

// The configuration service may take a moment before the store is there.
constexpr DWORD kProvisioningWait = 100;
// How many numbered names CreateAccount tries after the base name: digits 0 to 9, each a single
// character.
constexpr int kNumberedNames = 10;

// Copies a UTF-16 string into a Velora::string by pointer and length, with the size narrowed to 32
// bits.
Velora::string Text(const std::u16string& text) {
  return Velora::string(text.data(), static_cast<int32_t>(text.size()));
}

// Hands the document to the configuration service without looking at its result; CreateAccount
// confirms success only by searching the stores afterwards.
void Process(const std::u16string& document) { ProcessEmailConfigXML(document.c_str(), CFGFLAG_PROCESS); }

// One initialisation of the messaging interface, balanced on every path out.
class MapiUse {
 public:
  // Remembers whether MAPIInitialize succeeded, so the destructor uninitialises only after a
  // successful call.
  MapiUse() : initialised_(SUCCEEDED(MAPIInitialize())) {}
  ~MapiUse() {
    if (initialised_) MAPIUninitialize();
  }
  MapiUse(const MapiUse&) = delete;
  MapiUse& operator=(const MapiUse&) = delete;

 private:
  bool initialised_;
};

}  // namespace

bool TPellamMail::EnumAccounts() {
  VELORA_ASSERT(OnUiThread());
  OutputDebugStringW(u"EnumAccounts()\r\n");
  m_accounts.clear();
  // Declared before session and stores, so it is destroyed after them: the table and the session
  // are released before the interface is uninitialised.
  const MapiUse mapi;
  std::unique_ptr<MapiSession> session;
  std::unique_ptr<MapiStoresTable> stores;
  // If logon or the table request fails, nothing is added and the call still answers true. A
  // session opened before a failed table request is still logged off below.
  if (SUCCEEDED(MAPILogonEx(session)) && SUCCEEDED(session->GetMsgStoresTable(stores))) {
    mapi::MessageStoreRow row;
    while (stores->QueryRow(row) == S_OK) {
      NKDbgPrintfW(u"account name=%s\r\n", row.displayName.c_str());
      NKDbgPrintfW(u"email address=%s\r\n", row.address.c_str());
      m_accounts.push_back({Text(row.displayName), Text(row.address)});
    }
    OutputDebugStringW(u"End of CEMAPI table list.\r\n");
  }
  if (session) session->Logoff();
  return true;
}

const TPellamMail::Account* TPellamMail::FindAccount(const Velora::string& name) {
  EnumAccounts();
  for (const Account& account : m_accounts) {
    if (account.m_strAccountName.caselessEqual(name)) return &account;
  }
  return nullptr;
}

const TPellamMail::Account* TPellamMail::RecordedAccount(MailProvider provider) {
  const auto settings = ProviderSettings(provider);
  if (!settings) return nullptr;
  const Account* account = FindAccount(ReadMailAccountRecord(*settings));
  if (account == nullptr) WriteMailAccountRecord(*settings, Velora::string());
  return account;
}

Velora::string TPellamMail::GetDisplayName(MailProvider provider) {
  const auto settings = ProviderSettings(provider);
  return settings && RecordedAccount(provider) != nullptr ? ReadMailAccountRecord(*settings) : Velora::string();
}

Velora::string TPellamMail::GetEmailAddress(MailProvider provider) {
  const Account* account = RecordedAccount(provider);
  if (account == nullptr) return Velora::string();
  NKDbgPrintfW(u"m_strAccountName()=%s\r\n", std::u16string(account->m_strAccountName.view()).c_str());
  NKDbgPrintfW(u"m_strEmailAddress()=%s\r\n", std::u16string(account->m_strEmailAddress.view()).c_str());
  return account->m_strEmailAddress;
}

Velora::string TPellamMail::CreateAccount(MailProvider provider, const Velora::string& user,
                                          const Velora::string& password) {
  VELORA_ASSERT(OnUiThread());
  const auto settings = ProviderSettings(provider);
  if (!settings) return Velora::string();
  std::u16string name = settings->baseName;
  // Worked case: if the base name is taken and "base 0" is free, the first pass sets number 0 and
  // name "base 0", and the loop ends. With the base name and all ten numbered names taken, number
  // reaches 10 and nothing is processed.
  for (int number = 0; FindAccount(Text(name)) != nullptr; ++number) {
    if (number == kNumberedNames) return Velora::string();
    name = std::u16string(settings->baseName) + u" " + std::u16string(1, static_cast<char16_t>(u'0' + number));
  }
  const std::u16string document = CreationDocument(*settings, name, user.view(), password.view());
  // Checked before processing, so an over-long user name or password yields "" without anything
  // reaching the configuration service.
  if (document.size() > kProvisioningDocumentLimit) return Velora::string();
  Process(document);
  Sleep(kProvisioningWait);
  if (FindAccount(Text(name)) == nullptr) return Velora::string();
  NKDbgPrintfW(u"[Account Created] %s\r\n", name.c_str());
  WriteMailAccountRecord(*settings, Text(name));
  return Text(name);
}

bool TPellamMail::DeleteAccount(MailProvider provider) {
  VELORA_ASSERT(OnUiThread());
  const auto settings = ProviderSettings(provider);
  if (!settings) return true;
  Process(DeletionDocument(*settings));
  WriteMailAccountRecord(*settings, Velora::string());
  return true;
}

}  // namespace Velora::database
