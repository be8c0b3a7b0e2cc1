// The messaging interface's configuration service for e-mail accounts: it
// takes an "EMAIL2" provisioning document (email_config_document.h) and
// makes, replaces or removes the accounts it names. An account is a message
// store named by its SERVICENAME with REPLYADDR as its e-mail address and
// SERVICETYPE as its transport; its other settings are kept with it in
// messages.db, and its AUTHSECRET only in credentials.db. One identifier is
// one account: provisioning it again renames and resets that account.
// Secrets are never logged, and never answered: a caller can only ask
// whether a text is an account's secret.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mapi/email_config_document.h"

// The document is applied whole or not at all. Besides the reader's codes:
// E_INVALIDARG for no document or a flag other than CFGFLAG_PROCESS;
// HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS) when a SERVICENAME is the name of
// another store; MAPI_E_NOT_FOUND when a nocharacteristic names no account;
// E_FAIL when messages.db or credentials.db cannot be written.
HRESULT ProcessEmailConfigXML(const char16_t* document, DWORD flags);

namespace mapi {

// The settings of the account whose store has that display name (as
// written), by name, the secret never among them; nullopt when no
// provisioned account has that store.
std::optional<std::vector<EmailAccountParm>> ReadEmailAccountSettings(const std::u16string& displayName);

// Whether the account whose store has that display name has `text` as its
// secret.
bool EmailAccountSecretIs(const std::u16string& displayName, std::u16string_view text);

}  // namespace mapi
