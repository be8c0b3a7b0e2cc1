/*
 * Implements the carousel's registry access: reads go through a key that ReadKey holds open, each
 * write opens its own key for the call, and a wcstol-style parser reads decimal numbers stored as
 * text.
 */
#include "operators/favourites/favourites_registry.h"

#include <vector>

namespace Velora::Operator::RVN::MyKindred {

ReadKey::ReadKey(const std::u16string& subKey) {
  // A failed open leaves key_ null, so Text and Number then return nothing.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, 0, &key_) != ERROR_SUCCESS) key_ = nullptr;
}

ReadKey::~ReadKey() {
  if (key_ != nullptr) RegCloseKey(key_);
}

std::optional<std::u16string> ReadKey::Text(const char16_t* name) const {
  if (key_ == nullptr) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  // The first query asks only for the type and size, so an oversized or non-string value is
  // refused before any buffer exists.
  if (RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
      size > kLongestText) {
    return std::nullopt;
  }
  // One extra zeroed unit keeps the text terminated even when the stored value lacks its own NUL.
  std::vector<BYTE> data(size + sizeof(char16_t), 0);
  if (RegQueryValueExW(key_, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS || type != REG_SZ) {
    return std::nullopt;
  }
  std::u16string text(size / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
  // Cuts at the first NUL: a stored "abc" with its terminator is 8 bytes, or 4 units, and returns
  // "abc".
  return text.substr(0, text.find(u'\0'));
}

std::optional<DWORD> ReadKey::Number(const char16_t* name) const {
  if (key_ == nullptr) return std::nullopt;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return std::nullopt;
  }
  return value;
}

namespace {

bool Write(const std::u16string& subKey, const char16_t* name, DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, nullptr, 0, 0, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool written = RegSetValueExW(key, name, 0, type, data, size) == ERROR_SUCCESS;
  // Only a successful write is flushed; the key is closed either way.
  if (written) RegFlushKey(key);
  RegCloseKey(key);
  return written;
}

}  // namespace

bool WriteText(const std::u16string& subKey, const char16_t* name, const std::u16string& text) {
  // The size counts the terminator, so "0" is written as 4 bytes.
  return Write(subKey,
               name,
               REG_SZ,
               reinterpret_cast<const BYTE*>(text.c_str()),
               static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

bool WriteNumber(const std::u16string& subKey, const char16_t* name, DWORD number) {
  return Write(subKey, name, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

int32_t DecimalPrefix(std::u16string_view text, size_t limit) {
  text = text.substr(0, std::min(limit, text.size()));
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    // Capping at INT32_MAX + 1 stops a long run of digits from overflowing and lets "-2147483648"
    // come out exact.
    value = std::min<int64_t>(value * 10 + (text[at] - u'0'), int64_t{INT32_MAX} + 1);
  }
  if (negative) value = -value;
  // Values out of range are clamped: "+2147483648" gives INT32_MAX, and "  -12ab" gives -12.
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace Velora::Operator::RVN::MyKindred
