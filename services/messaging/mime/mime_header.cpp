/*
 * Builds a MimeHeader from the header parser's complete lines. Commit stores each field and splits
 * "content-type" into its value and parameters. Complete runs once the block ends and derives type
 * and subtype from that stored value. Depth walks the parent links that the multipart decoder
 * sets.
 */
#include "services/messaging/mime/mime_header.h"

#include <utility>

namespace Velora::database {
namespace {

// Only U+0020 is trimmed: tabs and other white space stay part of the text.
std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Strips every leading and trailing '"', not just one pair, so ""a" gives a.
std::string TrimQuotes(const std::string& text) {
  const size_t first = text.find_first_not_of('"');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of('"') - first + 1);
}

// "a=b; c" → {a: b, c: ""}. Quotes do not protect a ';' inside a value.
void ParseParameters(std::string text, std::map<std::string, std::string>& params) {
  while (!text.empty()) {
    const size_t semicolon = text.find(';');
    const std::string parameter = text.substr(0, semicolon);
    // A trailing ';' empties the text and ends the loop. A blank parameter, as in "a=b; ;", is
    // stored under the empty name.
    text = semicolon == std::string::npos ? std::string() : text.substr(semicolon + 1);
    const size_t equals = parameter.find('=');
    const std::string name = TrimSpaces(parameter.substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string() : parameter.substr(equals + 1);
    // A repeated name keeps its last value.
    params[name] = TrimQuotes(TrimSpaces(value));
  }
}

}  // namespace

void MimeHeader::Commit(const std::string& name, const std::string& value) {
  MimeHeaderField field{name, value, {}};
  if (name == "content-type") {
    const std::string trimmed = TrimSpaces(value);
    const size_t semicolon = trimmed.find(';');
    field.value = trimmed.substr(0, semicolon);
    if (semicolon != std::string::npos) ParseParameters(trimmed.substr(semicolon + 1), field.params);
  }
  headers[field.name] = std::move(field);
}

void MimeHeader::Complete() {
  const auto found = headers.find("content-type");
  if (found == headers.end()) return;
  const std::string& value = found->second.value;
  const size_t slash = value.find('/');
  // Without a slash, both get the whole value, so "text" gives type "text" and subtype "text".
  if (slash == std::string::npos) {
    type = value;
    subtype = value;
  } else {
    type = value.substr(0, slash);
    subtype = value.substr(slash + 1);
  }
}

int MimeHeader::Depth() const {
  int depth = 0;
  for (const MimeHeader* h = parent; h != nullptr; h = h->parent) ++depth;
  return depth;
}

}  // namespace Velora::database
