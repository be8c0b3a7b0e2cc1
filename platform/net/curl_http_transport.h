// The HTTP interface over libcurl's multi interface, driven by one thread of
// its own: bodies come de-chunked and never decompressed, redirects are
// followed (each hop told) for GET and HEAD, one cookie jar serves every request that allows
// cookies, certificates are always verified, and a request whose unread data
// passes 1 MB is paused until the program reads.
#pragma once

#include <memory>

#include "platform/net/http_transport.h"

namespace net {

std::unique_ptr<HttpTransport> MakeCurlHttpTransport();

}  // namespace net
