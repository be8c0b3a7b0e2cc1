// Locales: the engine's names for the phone's language identifiers, and the
// strings of a loaded movie in the locale it was loaded with.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace nuvex {

class LocaleID {
 public:
  // 0x0409 "en-us", 0x0407 "de-de", 0x040C "fr-fr", 0x0410 "it-it",
  // 0x0C0A "es-es", 0x0804 "zh-cn"; only the language and sub-language (the
  // low 16 bits) count. Every other identifier gives "en-us".
  static LocaleID GetLocaleIDByLCID(uint32_t lcid);

  uint32_t GetLCID() const;
  const std::u16string& GetName() const;

 private:
  LocaleID(uint32_t lcid, std::u16string name);

  uint32_t lcid_;
  std::u16string name_;
};

class Locale {
 public:
  Locale() = default;
  Locale(std::u16string name, std::map<std::u16string, std::u16string> strings);

  // Lower case; empty before a movie is loaded.
  const std::u16string& GetName() const;
  // The string for `key`; empty when the locale has none.
  std::u16string GetString(std::u16string_view key) const;

 private:
  std::u16string name_;
  std::map<std::u16string, std::u16string, std::less<>> strings_;
};

}  // namespace nuvex
