// The search box's settings under HKLM "Software\Zeq\Velora\SearchSuggest",
// read once when a suggestion list object is made; a value that cannot be
// read takes its default. The addresses may be written with "_amp_" in
// place of each ampersand (a registry editor's way round "&").
#pragma once

#include <cstdint>
#include <string>

#include "foundation/io/registry_key.h"
#include "foundation/strings/bstring.h"

namespace Velora::Services::google_suggestion {

inline constexpr char16_t kSettingsKey[] = u"Software\\Zeq\\Velora\\SearchSuggest";

struct SearchSettings {
  uint32_t maxFileLen = 100;
  uint32_t maxRecentLen = 10;
  // A host name (port 80) or "http(s)://host[:port]".
  Velora::string suggestBase;
  // Path and query of the suggestion request; the typed text follows it.
  Velora::string suggest;
  Velora::string goToGoogle;
  Velora::string moreFromGoogle;
  Velora::string googleSearch;
};

SearchSettings ReadSearchSettings(RegistryKey& key);

// The scheme, host and port of the suggestion server as SuggestBase names it.
std::string SuggestOrigin(const Velora::string& suggestBase);

}  // namespace Velora::Services::google_suggestion
