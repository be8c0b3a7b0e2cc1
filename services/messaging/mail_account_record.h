// The record of the ready-made accounts the program created: per provider, a
// string value under HKCU "Software\Zeq\Velora\MailAccounts" naming the
// display name of the account it made, empty when there is none. Other
// programs of the phone read it there.
#pragma once

#include "foundation/strings/bstring.h"
#include "services/messaging/mail_provider_settings.h"

namespace Velora::database {

inline constexpr char16_t kMailAccountRecordKey[] = u"Software\\Zeq\\Velora\\MailAccounts";
// Where earlier versions of the program kept the record.
inline constexpr char16_t kEarlierMailAccountRecordKey[] = u"Software\\Velora\\MailAccounts";

// Empty when there is no value.
Velora::string ReadMailAccountRecord(const MailProviderSettings& provider);
void WriteMailAccountRecord(const MailProviderSettings& provider, const Velora::string& name);

// Moves a record an earlier version left under its old key to the record's
// key, at start-up: each old value the record does not hold yet is copied,
// then the old key goes. A copy that fails keeps the old key, so the next
// start tries again and nothing is lost.
void MoveEarlierMailAccountRecord();

}  // namespace Velora::database
