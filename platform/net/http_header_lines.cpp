/*
 * Keeps HTTP headers as an ordered list of name and value pairs, comparing names without regard to
 * ASCII case. AddHeaderLines splits text into lines, parses each through ParseHeaderLine, and then
 * appends or replaces the header. FindHeader answers the first match. AnswerHeaderQuery maps a
 * query code to a header or to the status code and copies the value out under a buffer-size
 * protocol.
 */
#include "platform/net/http_header_lines.h"

#include <algorithm>

#include "platform/net/http_transport.h"

namespace net {
namespace {

// Names of different lengths never match, and only A to Z are folded, so all other bytes compare
// exactly.
bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

constexpr std::string_view kBodyHeaders[] = {
    "Content-Type", "Content-Length", "Content-Encoding", "Content-Language", "Content-Location", "Transfer-Encoding"};

std::optional<std::string_view> QueriedHeader(uint32_t query) {
  switch (query) {
    case kQueryContentType: return "Content-Type";
    case kQueryContentDescription: return "Content-Description";
    case kQueryContentLength: return "Content-Length";
    case kQueryLastModified: return "Last-Modified";
    case kQueryContentEncoding: return "Content-Encoding";
    case kQuerySetCookie: return "Set-Cookie";
    case kQueryContentRange: return "Content-Range";
    case kQueryETag: return "ETag";
    default: return std::nullopt;
  }
}

}  // namespace

// Drops every header that describes a body, in any letter case, and keeps the rest in their order.
void RemoveBodyHeaders(HeaderLines& headers) {
  std::erase_if(headers, [](const auto& header) {
    return std::ranges::any_of(kBodyHeaders, [&](std::string_view name) { return SameName(header.first, name); });
  });
}

bool AddHeaderLines(HeaderLines& headers, std::string_view text, bool replace) {
  bool named = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // A last line with no LF takes the rest of the text.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    const std::optional<std::pair<std::string, std::string>> header = ParseHeaderLine(line);
    if (!header) {
      // A malformed line is skipped and makes the result false; the good lines still go in.
      named = false;
      continue;
    }
    const auto same =
        std::ranges::find_if(headers, [&](const auto& kept) { return SameName(kept.first, header->first); });
    // Replacing overwrites only the first header of that name, in its place, and takes the new
    // spelling: "content-type: x" over "Content-Type: y" leaves one "content-type: x".
    if (replace && same != headers.end()) {
      *same = *header;
    } else {
      headers.push_back(*header);
    }
  }
  return named;
}

std::optional<std::pair<std::string, std::string>> ParseHeaderLine(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = Trim(line.substr(0, colon));
  // A name with an inner space is rejected, so "Bad Name: v" fails, while " Host : a:b " gives
  // Host and a:b, since the line splits at its first colon.
  if (name.empty() || name.find(' ') != std::string_view::npos) return std::nullopt;
  return std::pair{std::string(name), std::string(Trim(line.substr(colon + 1)))};
}

std::optional<std::string> FindHeader(const HeaderLines& headers, std::string_view name) {
  const auto found = std::ranges::find_if(headers, [&](const auto& header) { return SameName(header.first, name); });
  if (found == headers.end()) return std::nullopt;
  // When a header repeats, only the first one is answered.
  return found->second;
}

uint32_t AnswerHeaderQuery(long statusCode, const HeaderLines& response, uint32_t query, uint32_t* bufferBytes,
                           std::u16string* value) {
  std::optional<std::string> text;
  if (query == kQueryStatusCode) {
    text = std::to_string(statusCode);
  } else if (const auto name = QueriedHeader(query)) {
    text = FindHeader(response, *name);
  }
  if (!text) return kErrorHeaderNotFound;
  // The size counts UTF-16 units plus a terminator: "text/html" is 9 bytes, so it needs 20.
  const uint32_t needed = static_cast<uint32_t>((text->size() + 1) * sizeof(char16_t));
  if (needed > *bufferBytes) {
    *bufferBytes = needed;
    return kErrorInsufficientBuffer;
  }
  // Header bytes are Latin-1, one unit each.
  value->clear();
  for (const char byte : *text) value->push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  *bufferBytes = needed - sizeof(char16_t);
  return 0;
}

}  // namespace net
