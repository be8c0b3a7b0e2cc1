// The state of the operator bootstrap as scripts see it.
#pragma once

#include <cstdint>

namespace Velora::Services::CorrakBootstrap::CorrakBootstrapStatus {

enum Value : int32_t {
  Idle = 0,
  Connecting = 1,
  Connected = 2,  // also a data connection brought up by ConnectToNetwork
  SendingRequest = 3,
  Redirect = 4,
  ReceiveResponse = 5,
  Closed = 6,
  Unknown = 7,
  Error = 8,  // the request failed, or the server answered other than 200
  Completed = 9,
  Disconnected = 10,  // ConnectToNetwork found no data connection
};

}  // namespace Velora::Services::CorrakBootstrap::CorrakBootstrapStatus
