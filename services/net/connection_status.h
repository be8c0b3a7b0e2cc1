// The state of one requested data connection, as its requester hears it.
#pragma once

#include <cstdint>

namespace Velora::Services::ConnectionStatus {

enum Value : int32_t {
  Connecting = 0,  // being set up; reported first on success
  Connected = 1,
  Suspended = 2,  // the link is held up (a call, no coverage)
  Failed = 3,     // no destination network could be reached, or the link went down
};

}  // namespace Velora::Services::ConnectionStatus
