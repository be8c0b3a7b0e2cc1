/*
 * Fills a ResponseHeaders record by querying the transport one header at a time: the status code
 * first, then the content length, then the text headers. A header the query does not return leaves
 * its field unset. The status code and the length must be plain decimals that fit their fields, or
 * the whole read fails.
 */
#include "services/net/http/response_header_reader.h"

#include <charconv>
#include <string>

namespace Velora::Services::HTTP {
namespace {

constexpr uint32_t kHeaderBufferBytes = 4096;

// A plain decimal number that fits `T`, nothing around it.
template <class T>
bool ParsePlainNumber(const Velora::string& text, T* value) {
  std::string digits;
  for (const char16_t unit : text.view()) {
    // Any unit other than an ASCII digit rejects the text, so "-1", "+5" and " 200" all fail.
    if (unit < u'0' || unit > u'9') return false;
    digits.push_back(static_cast<char>(unit));
  }
  if (digits.empty()) return false;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
  // from_chars reports an overflow as an error, so a status of "70000" fails for uint16_t and a
  // length of "4294967296" fails for uint32_t.
  return error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

bool ReadResponseHeaders(net::HttpTransport& transport, net::HttpHandle request, ResponseHeaders* headers) {
  const auto query = [&](uint32_t which, Velora::string* value) {
    uint32_t bufferBytes = kHeaderBufferBytes;
    std::u16string text;
    if (transport.QueryHeader(request, which, &bufferBytes, &text) != 0) return false;
    *value = Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
    return true;
  };
  Velora::string text;
  // When the status code cannot be queried, nothing more is read and the call still succeeds with
  // the record untouched.
  if (!query(net::kQueryStatusCode, &text)) return true;
  uint16_t statusCode = 0;
  if (!ParsePlainNumber(text, &statusCode)) return false;
  headers->statusCode = statusCode;
  const auto optional = [&](uint32_t which, zentrix::optional<Velora::string>* field) {
    Velora::string value;
    if (query(which, &value)) *field = value;
  };
  optional(net::kQueryContentType, &headers->contentType);
  // Only a length that is present but malformed fails the read; an absent length leaves the field
  // unset.
  if (query(net::kQueryContentLength, &text)) {
    uint32_t length = 0;
    if (!ParsePlainNumber(text, &length)) return false;
    headers->contentLength = length;
  }
  optional(net::kQuerySetCookie, &headers->setCookie);
  optional(net::kQueryLastModified, &headers->lastModified);
  optional(net::kQueryContentDescription, &headers->contentDescription);
  optional(net::kQueryContentEncoding, &headers->contentEncoding);
  optional(net::kQueryETag, &headers->eTag);
  optional(net::kQueryContentRange, &headers->contentRange);
  return true;
}

}  // namespace Velora::Services::HTTP
