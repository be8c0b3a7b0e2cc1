/*
 * Encodes a text by converting it to UTF-8 and building the result one byte at a time: unreserved
 * bytes are copied as they are and others become escapes. The UTF-16 result is then wrapped in a
 * Velora::string.
 */
#include "foundation/url/percent_encode.h"

#include <string>

#include "platform/ce/text.h"

namespace zentrix {
namespace {

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

Velora::string PercentEncode(const Velora::string& text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string encoded;
  for (const char byte : ce::Utf16ToUtf8(text.view())) {
    // The byte is read as unsigned so that a byte of 0x80 or above gives nibbles 8 to F rather
    // than a negative value.
    const auto unit = static_cast<unsigned char>(byte);
    if (IsUnreserved(unit)) {
      encoded += static_cast<char16_t>(unit);
    } else {
      encoded += u'%';
      // A space, 0x20, becomes "%20"; "é", the UTF-8 bytes C3 A9, becomes "%C3%A9".
      encoded += kHex[unit >> 4];
      encoded += kHex[unit & 0xF];
    }
  }
  return Velora::string(encoded.c_str(), static_cast<int32_t>(encoded.size()));
}

}  // namespace zentrix
