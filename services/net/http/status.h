// The state of an HTTP request as its status callback hears it. Prewaiting
// and Cancelled are never reported; Completed and Failed are the last thing
// a request reports.
#pragma once

#include <cstdint>

namespace Velora::Services::HTTP::Status {

enum Value : int32_t {
  Prewaiting = 0,            // behind another request to the same server
  WaitingForConnection = 1,  // waiting for the data connection
  ConnectingToServer = 3,
  ConnectedToServer = 4,
  SendingRequest = 5,
  ReceivingResponse = 6,  // the headers are in; the body is being read
  Completed = 7,
  Failed = 8,
  Cancelled = 11,
};

// Completed, Failed or Cancelled: nothing more happens to the request.
inline bool IsFinal(Value status) { return status >= Completed; }

}  // namespace Velora::Services::HTTP::Status
