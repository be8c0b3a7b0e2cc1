// The ready-made e-mail accounts a script sets up, finds and removes
// (MailProvider). An account is made and removed through the messaging
// interface's configuration service, and found again among the message
// stores by the display name the program gave it, which it keeps per
// provider in the record of mail_account_record.h. Every look-up logs on,
// reads the stores and logs off: nothing is held between calls. Debug lines
// name accounts and addresses, never a password. UI thread only.
#pragma once

#include <vector>

#include "foundation/strings/bstring.h"
#include "services/messaging/mail_provider.h"

namespace Velora::database {

class TPellamMail {
 public:
  TPellamMail() = default;
  TPellamMail(const TPellamMail&) = delete;
  TPellamMail& operator=(const TPellamMail&) = delete;

  // Reads every message store into m_accounts; true, also when the
  // messaging interface cannot be reached (the list stays empty then).
  bool EnumAccounts();
  // The recorded account's display name, or its e-mail address, while that
  // account is there; else "" and the record is cleared.
  Velora::string GetDisplayName(MailProvider provider);
  Velora::string GetEmailAddress(MailProvider provider);
  // The display name of the new account: the provider's base name, or the
  // first of "base 0" to "base 9" no account has (compared without regard
  // to case). "" and nothing processed for a number that is no provider,
  // when all ten names are taken, or when the document would be longer than
  // its limit; "" too when the account did not appear.
  Velora::string CreateAccount(MailProvider provider, const Velora::string& user, const Velora::string& password);
  // Removes the provider's account and clears its record; true always. A
  // number that is no provider removes nothing.
  bool DeleteAccount(MailProvider provider);

 private:
  struct Account {
    Velora::string m_strAccountName;
    Velora::string m_strEmailAddress;
  };

  // Enumerates, then the first account of that name without regard to case.
  const Account* FindAccount(const Velora::string& name);
  // The recorded name's account, or null after clearing the record.
  const Account* RecordedAccount(MailProvider provider);

  std::vector<Account> m_accounts;
};

}  // namespace Velora::database
