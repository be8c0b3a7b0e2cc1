// The header lines the client adds to a request, each ending in "\r\n".
#pragma once

#include <optional>
#include <vector>

#include "foundation/strings/bstring.h"
#include "services/net/http/request_info.h"

namespace Velora::Services::HTTP {

// If-Modified-Since (the explicit date, else `remembered` when the request
// asks for it), Range and If-Range (only with a validator), the extra lines
// and Accept-Encoding. None when a text of the caller would break a line
// (it holds CR or LF): such a request must not be sent at all.
std::optional<std::vector<Velora::string>> BuildRequestHeaders(const RequestInfo& info,
                                                               const Velora::string* remembered);

// The body as it goes on the wire: its UTF-16 code units, low byte first.
std::vector<uint8_t> BodyBytes(const Velora::string& body);

// True when the text holds no CR and no LF.
bool FitsOnOneLine(const Velora::string& text);

}  // namespace Velora::Services::HTTP
