/*
 * Percent-encodes form values in three steps: lone surrogates are replaced so that the text has a
 * UTF-8 form, the text is converted to UTF-8, and each byte is then kept as one unit or written as
 * "%" and two upper-case hex digits.
 */
#include "operators/corrak/bootstrap_form.h"

#include <optional>
#include <string>

#include "platform/ce/text.h"

namespace Velora::Services::CorrakBootstrap {
namespace {

bool Escaped(unsigned char byte) {
  // Bytes from 0x7F up cover DEL and every byte of a multi-byte UTF-8 sequence, so no non-ASCII
  // byte goes out unescaped.
  return byte < 0x20 || byte >= 0x7F || byte == '&' || byte == '=' || byte == '+' || byte == '%' || byte == ' ';
}

}  // namespace

Velora::string FormValue(const Velora::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A lone surrogate has no UTF-8 form: it goes as the replacement character.
  std::u16string units(value.view());
  for (size_t at = 0; at < units.size(); ++at) {
    const bool high = units[at] >= 0xD800 && units[at] <= 0xDBFF;
    if (high && at + 1 < units.size() && units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF) {
      // A valid pair is stepped over whole, so that its low half is not taken for a lone
      // surrogate.
      ++at;
    } else if (units[at] >= 0xD800 && units[at] <= 0xDFFF) {
      units[at] = u'\uFFFD';
    }
  }
  const std::optional<std::string> utf8 = ce::TryUtf16ToUtf8(units);
  std::u16string encoded;
  // Should conversion still fail, the value goes as empty text.
  for (const char byte : utf8.value_or(std::string())) {
    const auto unsignedByte = static_cast<unsigned char>(byte);
    if (!Escaped(unsignedByte)) {
      encoded.push_back(static_cast<char16_t>(unsignedByte));
      continue;
    }
    encoded.push_back(u'%');
    // High nibble, then low nibble: byte 0xC3 becomes "%C3".
    encoded.push_back(static_cast<char16_t>(kHex[unsignedByte >> 4]));
    encoded.push_back(static_cast<char16_t>(kHex[unsignedByte & 0xF]));
  }
  return Velora::string(encoded.c_str(), static_cast<int32_t>(encoded.size()));
}

Velora::string BootstrapFormBody(const Velora::string& meid, const Velora::string& msisdn, const Velora::string& nai) {
  return u"MEID=" + FormValue(meid) + u"&MSISDN=" + FormValue(msisdn) + u"&NAI=" + FormValue(nai);
}

}  // namespace Velora::Services::CorrakBootstrap
