// What a provider's account is made of: its fixed account data, and the
// server hosts and mail domain that the device keeps per provider under
// HKLM "Software\Velora\Device\MailProviders\N" (InServer, OutServer,
// Domain), so that no real host is written into the program.
#pragma once

#include <optional>
#include <string>

#include "services/messaging/mail_provider.h"

namespace Velora::database {

struct MailProviderSettings {
  const char16_t* identifier;  // the account's characteristic type
  const char16_t* baseName;    // its display name when no account has it
  const char16_t* recordName;  // its value under the accounts record
  const char16_t* serviceType;
  std::u16string inServer;   // host and the provider's port, if it has one
  std::u16string outServer;  // the same
  std::u16string domain;
  const char16_t* tagProps;  // both TAGPROPS values
};

// nullopt for a number that is no provider. A device setting that is
// missing reads as empty.
std::optional<MailProviderSettings> ProviderSettings(MailProvider provider);

}  // namespace Velora::database
