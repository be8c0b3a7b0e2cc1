// The ready-made e-mail accounts a script can set up: two names of the
// outside mail provider and the operator's two editions. A script may pass
// any number; only these four are providers.
#pragma once

#include <cstdint>

namespace Velora::database {

enum class MailProvider : int32_t { Gmail = 0, GoogleMail = 1, Pellam = 2, Pellam_es = 3 };

}  // namespace Velora::database
