/*
 * Sets each libcurl easy handle up alike: no signals, bodies left undecoded, peer and host name
 * verified, and an extra certificate file when one is read.
 */
#include "platform/net/curl_device_options.h"

#include <optional>
#include <string>

#include "platform/net/device_net_state.h"

namespace net {

void SetDeviceTransferOptions(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // CURLOPT_CAINFO is given only when a certificate file is read; libcurl copies the string, so
  // the local optional may end with this block.
  if (const std::optional<std::string> certificates = ReadCertificateFile()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, certificates->c_str());
  }
}

}  // namespace net
