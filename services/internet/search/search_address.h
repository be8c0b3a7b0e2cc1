// The result page's address for a search: the configured page, the searched
// text as "q", and with suggestions on, how the text was chosen ("aq") and
// what had been typed ("oq"). Typed text enters only as escaped query
// components, so it can never add a parameter of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings/bstring.h"

namespace Velora::Services::google_suggestion {

// What the search box showed when the search was made.
struct SearchContext {
  bool suggestOn = false;
  uint32_t serverFailures = 0;       // consecutive server errors of the suggestion worker
  int32_t index = -1;                // the chosen entry's position, -1 for typed text
  std::vector<Velora::string> list;  // the current list: history words, then suggestions
  int32_t historyCount = 0;
  int32_t suggestionCount = 0;
  Velora::string queryText;  // the last text queried
};

// `text` is the searched text, already trimmed.
std::u16string SearchAddress(const Velora::string& page, const Velora::string& text, const SearchContext& context);

}  // namespace Velora::Services::google_suggestion
