// Reads the headers of a response that the transport has in into the
// record the HTTP clients hand their users.
#pragma once

#include "platform/net/http_transport.h"
#include "services/net/http/response_headers.h"

namespace Velora::Services::HTTP {

// False when the status code or the content length is there but not a plain
// number: such a response cannot be trusted. A response without a status
// code leaves the record as it is.
bool ReadResponseHeaders(net::HttpTransport& transport, net::HttpHandle request, ResponseHeaders* headers);

}  // namespace Velora::Services::HTTP
