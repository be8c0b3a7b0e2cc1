#include "platform/net/http_header_lines.h"

#include <algorithm>

namespace net {
namespace {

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

}  // namespace

bool AddHeaderLines(HeaderLines& headers, std::string_view text, bool replace) {
  bool named = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    const std::optional<std::pair<std::string, std::string>> header = ParseHeaderLine(line);
    if (!header) {
      named = false;
      continue;
    }
    const auto same =
        std::ranges::find_if(headers, [&](const auto& kept) { return SameName(kept.first, header->first); });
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
  if (name.empty() || name.find(' ') != std::string_view::npos) return std::nullopt;
  return std::pair{std::string(name), std::string(Trim(line.substr(colon + 1)))};
}

std::optional<std::string> FindHeader(const HeaderLines& headers, std::string_view name) {
  const auto found = std::ranges::find_if(headers, [&](const auto& header) { return SameName(header.first, name); });
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

}  // namespace net
