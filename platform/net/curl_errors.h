// libcurl's results as the phone's HTTP interface reports them.
#pragma once

#include <curl/curl.h>

#include <cstdint>

namespace net {

uint32_t HttpErrorOf(CURLcode code);

// The server closed the connection before the response was whole: the
// request hears 50 and 51 before its error.
bool ClosedEarly(CURLcode code);

}  // namespace net
