/*
 * Pulls the charset name out of an HTML body by plain substring search over its lower-cased bytes,
 * without parsing tags or attributes.
 */
#include "services/messaging/html_charset.h"

#include "services/messaging/byte_text.h"

namespace Velora::database {
namespace {

constexpr char kWhiteSpace[] = " \t\v\f\r\n";

}  // namespace

std::string FindHtmlCharset(std::string_view html) {
  // Without a zero byte, find answers npos and substr keeps the whole view.
  std::string text(html.substr(0, html.find('\0')));
  AsciiLowerInPlace(text);
  if (text.find("content-type") == std::string::npos) return {};
  const size_t charset = text.find("charset");
  if (charset == std::string::npos) return {};
  const size_t equals = text.find('=', charset);
  const size_t quote = text.find('"', charset);
  // The value needs an '=' and a double quote after it. In charset="koi8-r" the quote comes right
  // after '=', so the value is empty and nothing is found.
  if (equals == std::string::npos || quote == std::string::npos || quote < equals) return {};
  const std::string value = text.substr(equals + 1, quote - equals - 1);
  const size_t first = value.find_first_not_of(kWhiteSpace);
  if (first == std::string::npos) return {};
  // Blanks around the value are trimmed: `charset= utf-8 "` gives utf-8.
  return value.substr(first, value.find_last_not_of(kWhiteSpace) - first + 1);
}

}  // namespace Velora::database
