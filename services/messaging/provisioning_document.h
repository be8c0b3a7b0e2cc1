// The provisioning documents of the ready-made accounts: the one that makes
// an account and the one that removes it. Every value is XML-escaped, so a
// user name or password holding quotes, '<' or '&' stays one value and
// cannot add a parm of its own. The making document holds the password in
// clear, as its format requires: it is built in memory only, never logged
// or written.
#pragma once

#include <string>
#include <string_view>

#include "services/messaging/mail_provider_settings.h"

namespace Velora::database {

// The longest making document that is processed.
inline constexpr size_t kProvisioningDocumentLimit = 2048;

std::u16string CreationDocument(const MailProviderSettings& provider, std::u16string_view displayName,
                                std::u16string_view user, std::u16string_view password);
std::u16string DeletionDocument(const MailProviderSettings& provider);

}  // namespace Velora::database
