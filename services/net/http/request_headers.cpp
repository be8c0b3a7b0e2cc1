/*
 * Turns a RequestInfo into the header lines the client sends, refusing the whole set when any
 * caller text holds CR or LF, and converts the body into the bytes it is sent as.
 */
#include "services/net/http/request_headers.h"

namespace Velora::Services::HTTP {

bool FitsOnOneLine(const Velora::string& text) { return text.findchr(u"\r\n") < 0; }

std::optional<std::vector<Velora::string>> BuildRequestHeaders(const RequestInfo& info,
                                                               const Velora::string* remembered) {
  std::vector<Velora::string> lines;
  if (info.ifModifiedSince.length() != 0) {
    if (!FitsOnOneLine(info.ifModifiedSince)) return std::nullopt;
    lines.push_back(u"If-Modified-Since: " + info.ifModifiedSince + u"\r\n");
  } else if (info.useRememberedLastModified && remembered != nullptr) {
    lines.push_back(u"If-Modified-Since: " + *remembered + u"\r\n");
  }
  if (info.useRange && info.ifRangeValidator.length() != 0) {
    if (!FitsOnOneLine(info.ifRangeValidator)) return std::nullopt;
    Velora::string range;
    // A rangeTo of 0 leaves the range open: from 500 to 0 gives "bytes=500-", and from 0 to 99
    // gives "bytes=0-99".
    if (info.rangeTo != 0) {
      range.format(u"Range: bytes=%d-%d\r\n", info.rangeFrom, info.rangeTo);
    } else {
      range.format(u"Range: bytes=%d-\r\n", info.rangeFrom);
    }
    lines.push_back(range);
    lines.push_back(u"If-Range: " + info.ifRangeValidator + u"\r\n");
  }
  for (const Velora::string& extra : info.extraHeaders) {
    if (!FitsOnOneLine(extra)) return std::nullopt;
    lines.push_back(extra + u"\r\n");
  }
  // Added to every built set, last, so the response body may come gzip or deflate coded.
  lines.push_back(Velora::string(u"Accept-Encoding: gzip,deflate\r\n"));
  return lines;
}

std::vector<uint8_t> BodyBytes(const Velora::string& body) {
  std::vector<uint8_t> bytes;
  // Each UTF-16 unit gives exactly two bytes, so this reserve matches the final size.
  bytes.reserve(static_cast<size_t>(body.length()) * 2);
  for (const char16_t unit : body.view()) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

}  // namespace Velora::Services::HTTP
