// The port an HTTP client connects to for a URL.
#pragma once

#include <cstdint>

#include "foundation/url/web_url.h"

namespace Velora::Services::HTTP {

// The URL's own port; 443 for an https URL that names none (the URL keeps
// its own text).
uint16_t ServerPort(zentrix::WebURL& url);

}  // namespace Velora::Services::HTTP
