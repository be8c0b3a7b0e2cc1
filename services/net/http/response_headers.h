// The headers of one HTTP response that the client's users read; a field is
// set only when its header was there.
#pragma once

#include <cstdint>

#include "foundation/base/optional.h"
#include "foundation/strings/bstring.h"

namespace Velora::Services::HTTP {

struct ResponseHeaders {
  uint16_t statusCode = 0;  // 0 when unknown
  zentrix::optional<uint32_t> contentLength;
  zentrix::optional<Velora::string> contentType;
  zentrix::optional<Velora::string> contentDescription;
  zentrix::optional<Velora::string> setCookie;
  zentrix::optional<Velora::string> lastModified;
  zentrix::optional<Velora::string> contentEncoding;
  zentrix::optional<Velora::string> eTag;
  zentrix::optional<Velora::string> contentRange;
};

}  // namespace Velora::Services::HTTP
