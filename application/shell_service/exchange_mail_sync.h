// Whether the phone synchronises e-mail with an Exchange server through a
// desktop-sync partnership: then a new e-mail message can go through it
// even without a mail account of its own.
#pragma once

namespace Velora::Services {

bool IsExchangeMailSyncEnabled();

}  // namespace Velora::Services
