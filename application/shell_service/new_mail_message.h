// New messages composed through the platform: an e-mail on the one mail
// account, through the desktop-sync partnership, or on the account the user
// chooses; and a multimedia message through the MMS client's registration.
#pragma once

namespace Velora::Services {

void ComposeNewMailMessage();
// Nothing happens while the MMS client names neither its class nor its account.
void ComposeMultimediaMessage();

}  // namespace Velora::Services
