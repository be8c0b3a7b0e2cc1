/*
 * Builds the search result address from the configured page, escaped as an address, and the
 * searched text, escaped as a query component. With suggestions on, it appends how the text was
 * chosen and, once suggestions were shown, the typed text.
 */
#include "services/internet/search/search_address.h"

#include <algorithm>
#include <string>

#include "services/internet/search/escape_url.h"

namespace Velora::Services::google_suggestion {
namespace {

std::u16string Component(const Velora::string& text) { return EscapeUrl(text.view(), UrlPart::QueryComponent); }

// Where the text came from: "o" while the suggestion server is failing, "f"
// for typed text, "h" for a history word, the position for a suggestion.
std::u16string HowChosen(const Velora::string& text, const SearchContext& context) {
  if (context.serverFailures > 0) return u"&aq=o";
  if (context.index == -1) return u"&aq=f";
  const int32_t count = static_cast<int32_t>(context.list.size());
  // History words sit before the last suggestionCount entries: a list of 10 with 6 suggestions
  // gives historyEnd 4.
  const int32_t historyEnd = std::max(0, count - context.suggestionCount);
  for (int32_t i = 0; i < historyEnd; ++i) {
    if (context.list[i].caselessEqual(text)) return u"&aq=h";
  }
  // Suggestion positions count from the first suggestion: with historyCount 4, a match at 6 gives
  // aq=2.
  for (int32_t i = std::max(0, context.historyCount); i < count; ++i) {
    if (context.list[i].caselessEqual(text)) {
      const std::string position = std::to_string(i - context.historyCount);
      return u"&aq=" + std::u16string(position.begin(), position.end());
    }
  }
  return u"";
}

}  // namespace

std::u16string SearchAddress(const Velora::string& page, const Velora::string& text, const SearchContext& context) {
  std::u16string address = EscapeUrl(page.view(), UrlPart::Address) + u"&q=" + Component(text);
  if (!context.suggestOn) return address + u"&aq=x";
  address += HowChosen(text, context);
  if (context.suggestionCount > 0 && context.queryText.length() > 0) address += u"&oq=" + Component(context.queryText);
  return address;
}

}  // namespace Velora::Services::google_suggestion
