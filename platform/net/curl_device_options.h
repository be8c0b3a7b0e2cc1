// What every libcurl transfer of the phone's HTTP interfaces is set up
// with: no signals (transfers run on worker threads), bodies as the server
// sent them, and certificates verified against the system's authorities and
// the device's extra certificates file.
#pragma once

#include <curl/curl.h>

namespace net {

void SetDeviceTransferOptions(CURL* easy);

}  // namespace net
