/*
 * Picks the port to connect to, putting 443 in place only for an https URL that names no port.
 */
#include "services/net/http/server_port.h"

namespace Velora::Services::HTTP {

uint16_t ServerPort(zentrix::WebURL& url) {
  constexpr uint16_t kHttpsPort = 443;
  if (url.GetKind() == zentrix::URL::kHttps && !url.HasPort()) return kHttpsPort;
  return static_cast<uint16_t>(url.GetPort());
}

}  // namespace Velora::Services::HTTP
