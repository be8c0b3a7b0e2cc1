/*
 * Translates libcurl's result codes into the phone's HTTP error numbers, and tells which results
 * mean the server stopped before its response was whole.
 */
#include "platform/net/curl_errors.h"

#include "platform/net/http_transport.h"

namespace net {

uint32_t HttpErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT: return kErrorCannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return kErrorTimeout;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return kErrorConnectionAborted;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return kErrorConnectionReset;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return kErrorInvalidCa;
    case CURLE_TOO_MANY_REDIRECTS: return kErrorRedirectFailed;
    // Any result not listed above, whatever its cause, is reported as an invalid server response.
    default: return kErrorInvalidServerResponse;
  }
}

// SEND_ERROR maps to the same error as RECV_ERROR but does not count here.
bool ClosedEarly(CURLcode code) {
  return code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR;
}

}  // namespace net
