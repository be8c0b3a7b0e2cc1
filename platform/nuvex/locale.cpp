/*
 * Maps language identifiers to the engine's locale names through a fixed table, and holds a
 * locale's strings for lookup by key.
 */
#include "platform/nuvex/locale.h"

#include <array>
#include <utility>

namespace nuvex {
namespace {

struct KnownLocale {
  uint32_t lcid;
  const char16_t* name;
};

constexpr std::array<KnownLocale, 6> kKnownLocales = {{
    {0x0409, u"en-us"},
    {0x0407, u"de-de"},
    {0x040C, u"fr-fr"},
    {0x0410, u"it-it"},
    {0x0C0A, u"es-es"},
    {0x0804, u"zh-cn"},
}};

}  // namespace

LocaleID::LocaleID(uint32_t lcid, std::u16string name) : lcid_(lcid), name_(std::move(name)) {}

LocaleID LocaleID::GetLocaleIDByLCID(uint32_t lcid) {
  for (const auto& known : kKnownLocales) {
    // Only the low 16 bits are compared, so 0x00010409 matches 0x0409 and gives "en-us".
    if (known.lcid == (lcid & 0xFFFF)) return LocaleID(known.lcid, known.name);
  }
  // An identifier outside the table falls back to the table's first entry.
  return LocaleID(kKnownLocales[0].lcid, kKnownLocales[0].name);
}

uint32_t LocaleID::GetLCID() const { return lcid_; }

const std::u16string& LocaleID::GetName() const { return name_; }

Locale::Locale(std::u16string name, std::map<std::u16string, std::u16string> strings)
    : name_(std::move(name)), strings_(strings.begin(), strings.end()) {}

const std::u16string& Locale::GetName() const { return name_; }

std::u16string Locale::GetString(std::u16string_view key) const {
  const auto found = strings_.find(key);
  return found == strings_.end() ? std::u16string() : found->second;
}

}  // namespace nuvex
