// The state of a bootstrap HTTP request as its status callback hears it.
// Prewaiting and Cancelled are never reported; Completed and Failed are the
// last thing a request reports.
#pragma once

#include <cstdint>

namespace Velora::Services::HTTP::CorrakHTTPStatus {

enum Value : int32_t {
  Prewaiting = 0,            // behind another request to the same server
  WaitingForConnection = 1,  // waiting for the data connection
  ConnectingToServer = 3,    // with the server's address
  ConnectedToServer = 4,     // with the server's address
  SendingRequest = 5,
  ReceivingResponse = 6,  // the headers are in; the body is being read
  Completed = 7,
  Failed = 8,
  Cancelled = 10,
  Redirected = 11,  // with the new address as UTF-16 text and its zero
};

// Completed, Failed or Cancelled: nothing more happens to the request.
inline bool IsFinal(Value status) { return status == Completed || status == Failed || status == Cancelled; }

}  // namespace Velora::Services::HTTP::CorrakHTTPStatus
