/*
 * Starts the mail composer, choosing its service from the account count and the Exchange sync
 * setting. Also starts the multimedia composer through the platform compose call, using the class
 * and account the MMS client stored in the registry.
 */
#include "application/shell_service/new_mail_message.h"

#include <string>

#include "application/shell_service/command_line_text.h"
#include "application/shell_service/exchange_mail_sync.h"
#include "application/shell_service/mail_accounts.h"
#include "foundation/io/registry_key.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/process.h"
#include "platform/mapi/compose.h"

namespace Velora::Services {

void ComposeNewMailMessage() {
  const bool exchange = IsExchangeMailSyncEnabled();
  const MailAccounts accounts = ReadMailAccounts();
  std::u16string commandLine;
  // With exactly one account, its name is the whole of names. Any other mix, such as two accounts,
  // or one account beside Exchange sync, leaves the command line empty.
  if (accounts.count == 1 && !exchange) {
    commandLine = u"-service " + QuotedWord(accounts.names) + u" -to \"\"";
  } else if (accounts.count == 0 && exchange) {
    commandLine = u"-service \"ActiveSync\" -to \"\"";
  }
  CreateProcessW(u"tmail.exe", commandLine.c_str(), 0);
}

void ComposeMultimediaMessage() {
  RegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ArcSoft\\ArcSoft MMS UA\\Config\\UI");
  Velora::string messageClass;
  Velora::string account;
  key.ReadString(u"MMSClassName", messageClass);
  key.ReadString(u"MMSAccountName", account);
  // Goes on when either value is present; the missing one is passed as an empty string.
  if (messageClass.length() == 0 && account.length() == 0) return;
  MAILCOMPOSEMESSAGEINFO info{};
  info.cbSize = kMailComposeMessageInfoSize;
  info.dwCompose = MCMI_COMPOSE;
  info.pszAccount = account.c_str();
  info.pszMessageClass = messageClass.c_str();
  info.pszTo = u"";
  info.pszCc = u"";
  info.pszBcc = u"";
  info.pszSubject = u"";
  info.pszBody = u"";
  if (FAILED(MailComposeMessage(&info))) OutputDebugStringW(u"[Velora][Messaging] Fail to invoke MMS composer.\r\n");
}

}  // namespace Velora::Services
