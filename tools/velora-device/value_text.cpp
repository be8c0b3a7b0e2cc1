/*
 * Converts registry values between their text on velora-device's command line and their raw type
 * and bytes. ParseTypedValue builds the bytes from a type word and text, filling *error when the
 * text does not fit. TypeName and FormatData go the other way for listing. DWORD bytes are held in
 * host order, and strings as UTF-16 with their terminator.
 */
#include "tools/velora-device/value_text.h"

#include <charconv>
#include <cstring>

#include "platform/ce/text.h"

namespace velora::device {
namespace {

std::string Hex(const std::vector<uint8_t>& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t byte : data) {
    // Writes the high nibble, then the low one; for example, 0x3c becomes "3c".
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<DWORD> ParseDword(std::string_view text) {
  int base = 10;
  // A 0x or 0X prefix with at least one character after it switches to base 16. A lone "0x" stays
  // in base 10 and fails on the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  DWORD value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be digits of the base, with no sign, and must fit in 32 bits. For example,
  // "0x1F" gives 31, and "4294967296" gives nullopt.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool IsOneField(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }

std::optional<HKEY> ParseRoot(std::string_view name) {
  if (name == "HKLM" || name == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  if (name == "HKCU" || name == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  return std::nullopt;
}

std::optional<TypedValue> ParseTypedValue(std::string_view type, std::string_view text, std::string* error) {
  TypedValue value;
  if (type == "dword") {
    const auto number = ParseDword(text);
    if (!number) {
      *error = "not a 32-bit unsigned number: " + std::string(text);
      return std::nullopt;
    }
    value.type = REG_DWORD;
    value.data.resize(sizeof(DWORD));
    // memcpy stores the number's bytes in host order.
    std::memcpy(value.data.data(), &*number, sizeof(DWORD));
  } else if (type == "sz") {
    if (!IsOneField(text)) {
      *error = "text cannot contain a tab or a line break";
      return std::nullopt;
    }
    const auto utf16 = ce::TryUtf8ToUtf16(text);
    if (!utf16) {
      *error = "text is not UTF-8";
      return std::nullopt;
    }
    value.type = REG_SZ;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf16->c_str());
    // The byte count includes the terminating null; for example, "ab" gives 6 bytes.
    value.data.assign(bytes, bytes + (utf16->size() + 1) * sizeof(char16_t));
  } else if (type == "binary") {
    // Empty text is accepted and gives zero bytes.
    if (text.size() % 2 != 0) {
      *error = "hex data needs two digits a byte: " + std::string(text);
      return std::nullopt;
    }
    value.type = REG_BINARY;
    for (size_t i = 0; i < text.size(); i += 2) {
      const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
      if (high < 0 || low < 0) {
        *error = "not hex data: " + std::string(text);
        return std::nullopt;
      }
      value.data.push_back(static_cast<uint8_t>(high * 16 + low));
    }
  } else {
    *error = "unknown type " + std::string(type) + " (dword, sz or binary)";
    return std::nullopt;
  }
  return value;
}

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "none";
    case REG_SZ: return "sz";
    case REG_EXPAND_SZ: return "expand_sz";
    case REG_BINARY: return "binary";
    case REG_DWORD: return "dword";
    case REG_MULTI_SZ: return "multi_sz";
    default: return "type" + std::to_string(type);
  }
}

std::string FormatData(DWORD type, const std::vector<uint8_t>& data) {
  // A DWORD whose data is not exactly four bytes falls through to hex.
  if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD value;
    std::memcpy(&value, data.data(), sizeof value);
    return std::to_string(value);
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // An odd last byte is dropped, and the text stops at the first null, so a terminated string
    // prints without its terminator.
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    return ce::Utf16ToUtf8(text.substr(0, text.find(u'\0')));
  }
  return Hex(data);
}

}  // namespace velora::device
