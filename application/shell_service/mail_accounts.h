// The phone's mail accounts: its message stores but the SMS store and the
// desktop-sync one. How a new e-mail message is composed depends on them.
#pragma once

#include <string>

namespace Velora::Services {

struct MailAccounts {
  int count = 0;
  // The names joined by ",", as many as fit in 511 units; each name cut to
  // the 129 units the account list keeps of it.
  std::u16string names;
};

// No accounts when the messaging interface cannot be used or logged on to.
MailAccounts ReadMailAccounts();

}  // namespace Velora::Services
