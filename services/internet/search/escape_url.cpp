/*
 * Escapes text for a web address by converting it to UTF-8 and writing each byte either as one
 * character or as %XX with upper-case hex. Which bytes are kept depends on the part.
 */
#include "services/internet/search/escape_url.h"

#include <string>

#include "platform/ce/text.h"

namespace Velora::Services::google_suggestion {
namespace {

bool Unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '.' || byte == '_' || byte == '~';
}

// Printable ASCII other than space, so delimiters such as & and = pass through.
bool KeptInAddress(unsigned char byte) { return byte > 0x20 && byte < 0x7F; }

}  // namespace

std::u16string EscapeUrl(std::u16string_view text, UrlPart part) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string escaped;
  for (const char byte : ce::Utf16ToUtf8(text)) {
    const auto unit = static_cast<unsigned char>(byte);
    if (part == UrlPart::QueryComponent ? Unreserved(unit) : KeptInAddress(unit)) {
      escaped += static_cast<char16_t>(unit);
    } else {
      escaped += u'%';
      escaped += kHex[unit >> 4];
      escaped += kHex[unit & 0xF];
    }
  }
  return escaped;
}

}  // namespace Velora::Services::google_suggestion
