// Registry values as a test stores them before it acts, and reads them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/registry/registry.h"

namespace velora::testing {

// One registry value to seed. `data` holds the bytes exactly as they are passed to RegSetValueExW,
// and `type` is the matching REG_ type.
struct Stored {
  HKEY root;
  const char16_t* key;
  const char16_t* name;
  DWORD type;
  std::vector<BYTE> data;
};

inline Stored Dword(HKEY root, const char16_t* key, const char16_t* name, DWORD value) {
  // The value is split into bytes with the lowest first, so 0x10007 becomes 07 00 01 00.
  return {root, key, name, REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)}};
}
inline Stored Text(HKEY root, const char16_t* key, const char16_t* name, const std::u16string& text) {
  std::vector<BYTE> data;
  // Each UTF-16 unit becomes two bytes, low byte first, and the terminating null is included. For
  // example, "ab" becomes 61 00 62 00 00 00.
  for (const char16_t unit : text + u'\0') data.insert(data.end(), {BYTE(unit), BYTE(unit >> 8)});
  return {root, key, name, REG_SZ, data};
}
inline Stored Binary(HKEY root, const char16_t* key, const char16_t* name, std::vector<BYTE> data) {
  return {root, key, name, REG_BINARY, std::move(data)};
}

inline void Store(const std::vector<Stored>& values) {
  for (const Stored& s : values) {
    HKEY key = nullptr;
    // A failed ASSERT here leaves only this helper. Callers wrap Store in ASSERT_NO_FATAL_FAILURE
    // so that the test stops too.
    ASSERT_EQ(RegCreateKeyExW(s.root, s.key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, s.name, 0, s.type, s.data.data(), static_cast<DWORD>(s.data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }
}

// A DWORD as "0x" and eight hex digits, or "absent".
inline std::string StoredDword(HKEY root, const char16_t* key, const char16_t* name) {
  DWORD value = 0;
  if (FAILED(RegistryGetDWORD(root, key, name, &value))) return "absent";
  // Eleven bytes hold "0x", eight hex digits and the terminating null.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// A text as UTF-8, or "absent".
inline std::string StoredText(HKEY root, const char16_t* key, const char16_t* name) {
  std::u16string text;
  if (FAILED(ce::RegistryReadString(root, key, name, &text))) return "absent";
  // Each code unit is narrowed to one char, which matches UTF-8 only for ASCII text such as the
  // scripts and profile names read here.
  return std::string(text.begin(), text.end());
}

}  // namespace velora::testing
